/*
 * Plays a small door clip on a ClipPlayer and checks the pose, events and playing flag after a
 * fixed number of frames. MakeDoor builds the object tree that the clip's curve paths name and
 * turns automatic play off, so a test decides when time starts to count. The world has to exist
 * before the door is made.
 */
#include <gtest/gtest.h>

#include "engine/animation/ClipPlayer.h"
#include "engine/ui/Canvas.h"
#include "tests/engine/animation/AnimationTestSupport.h"
#include "tests/support/TestWorld.h"

namespace Engine::Testing {
namespace {

constexpr float kStep = 0.02f;

// Parsed on first use and then shared. At time t within its 1 s the panel stands at 90t degrees
// with alpha 1 - t, and the lamp goes off at 0.5 s.
std::shared_ptr<const AnimationClip> DoorClip() {
  static auto clip = ParseClip(R"({"length": 1, "curves": [
      {"path": "Panel", "property": "localRotation.y", "keys": [[0, 0], [1, 90]]},
      {"path": "Panel", "property": "alpha", "keys": [[0, 1], [1, 0]]},
      {"path": "Lamp", "property": "active", "keys": [[0, 1], [0.5, 0]]}],
      "events": [{"time": 0.5, "function": "Half"}]})",
                               "clips/door.json");
  return clip;
}

struct Door {
  ClipPlayer* player;
  Transform* panel;
  GameObject* lamp;
};

Door MakeDoor() {
  auto* go = GameObject::Create("Door");
  auto* panel = GameObject::Create("Panel", go->transform());
  panel->AddComponent<CanvasGroup>();
  auto* lamp = GameObject::Create("Lamp", go->transform());
  auto* p = go->AddComponent<ClipPlayer>();
  p->playAutomatically = false;
  p->AddClip(DoorClip(), "open");
  return {p, panel->transform(), lamp};
}

TEST(ClipPlayer, PlaysANamedClipOnceAndStops) {
  TestWorld tw;
  Door d = MakeDoor();
  EXPECT_FALSE(d.player->IsPlaying());
  EXPECT_FALSE(d.player->Play("close"));
  EXPECT_TRUE(tw.log().Contains("no clip named \"close\""));
  int halves = 0;
  AnimationEventHandlers::On(d.player->gameObject()).Register("Half", [&](const AnimationEvent&) { ++halves; });
  ASSERT_TRUE(d.player->Play("open"));
  EXPECT_TRUE(d.player->IsPlaying("open"));
  // At 0.6 s the angle is 0.6 x 90 = 54 and alpha is 0.4. One step turns the panel 1.8 degrees, so
  // being a frame out would fail.
  tw.Frames(30, kStep);  // 0.6 s
  EXPECT_NEAR(d.panel->LocalEulerAngles().y, 54, 1.0f);
  EXPECT_FALSE(d.lamp->ActiveSelf());
  EXPECT_NEAR(d.panel->gameObject()->GetComponent<CanvasGroup>()->alpha, 0.4f, 0.02f);
  tw.Frames(30, kStep);
  EXPECT_FALSE(d.player->IsPlaying());
  EXPECT_NEAR(d.panel->LocalEulerAngles().y, 90, 1e-3f);
  EXPECT_EQ(halves, 1);
}

// 75 frames are 1.5 s. Loop is then 0.5 s into its second pass and PingPong half way back, both at
// 45 degrees; the other two hold 90, but only ClampForever still counts as playing.
TEST(ClipPlayer, WrapModesDecideWhatHappensAtTheEnd) {
  struct Case {
    WrapMode mode;
    float angleAfter1_5;
    bool playing;
  };
  for (const Case c : {Case{WrapMode::Loop, 45, true}, Case{WrapMode::PingPong, 45, true},
                       Case{WrapMode::ClampForever, 90, true}, Case{WrapMode::Once, 90, false}}) {
    TestWorld tw;
    Door d = MakeDoor();
    d.player->wrapMode = c.mode;
    d.player->Play("open");
    tw.Frames(75, kStep);
    EXPECT_NEAR(d.panel->LocalEulerAngles().y, c.angleAfter1_5, 1.5f) << static_cast<int>(c.mode);
    EXPECT_EQ(d.player->IsPlaying(), c.playing);
  }
}

TEST(ClipPlayer, StopHoldsThePoseAndPlayAutomaticallyStartsTheFirstClip) {
  TestWorld tw;
  Door d = MakeDoor();
  d.player->Play("open");
  tw.Frames(10, kStep);
  // Stopping a name that is not playing leaves "open" running.
  d.player->Stop("other");
  EXPECT_TRUE(d.player->IsPlaying());
  d.player->Stop();
  const float held = d.panel->LocalEulerAngles().y;
  tw.Frames(10, kStep);
  EXPECT_FLOAT_EQ(d.panel->LocalEulerAngles().y, held);

  auto* go = GameObject::Create("Auto");
  GameObject::Create("Panel", go->transform());
  GameObject::Create("Lamp", go->transform());
  auto* p = go->AddComponent<ClipPlayer>();
  p->AddClip(DoorClip(), "open");
  tw.Frames(1, kStep);
  EXPECT_TRUE(p->IsPlaying("open"));
}

}  // namespace
}  // namespace Engine::Testing
