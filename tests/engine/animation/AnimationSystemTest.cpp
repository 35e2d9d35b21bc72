#include <gtest/gtest.h>

#include <functional>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/core/World.h"
#include "tests/engine/animation/AnimationTestSupport.h"
#include "tests/support/TestWorld.h"

namespace Engine::Testing {
namespace {

constexpr float kStep = 0.02f;
const std::string kWalkOnly = OneLayer("", R"({"name": "Walk", "clip": "walk"})", "Walk");

// Seconds played so far by an animator on the 1 s walk loop.
float Played(const Animator* a) { return a->GetCurrentAnimatorStateInfo(0).normalizedTime; }

// Runs a hook from inside the animation system's walk, once.
class DuringTheWalk : public Component, public AnimatorMoveReceiver {
 public:
  std::function<void()> once;
  void OnAnimatorMove() override {
    if (once) std::exchange(once, nullptr)();
  }
};

// The system keeps its walk's handles from one frame to the next while nobody joins or leaves; each
// change of the crowd between frames has to show in the next walk.
TEST(AnimationSystemWalk, StepsTheCrowdAsItIsAtEachFrame) {
  TestWorld tw;
  Animator* a = AnimatedObject(kWalkOnly, "A");
  Animator* b = AnimatedObject(kWalkOnly, "B");
  tw.Frames(10, kStep);
  EXPECT_NEAR(Played(a), 0.2f, 1e-4f);
  EXPECT_NEAR(Played(b), 0.2f, 1e-4f);

  b->SetEnabled(false);
  Animator* c = AnimatedObject(kWalkOnly, "C");  // joins after the walks began
  tw.Frames(10, kStep);
  EXPECT_NEAR(Played(a), 0.4f, 1e-4f);
  EXPECT_NEAR(Played(b), 0.2f, 1e-4f);
  EXPECT_NEAR(Played(c), 0.2f, 1e-4f);

  b->SetEnabled(true);
  DestroyImmediate(a->gameObject());
  Animator* d = AnimatedObject(kWalkOnly, "D");  // may take the place the destroyed one had
  tw.Frames(10, kStep);
  EXPECT_NEAR(Played(b), 0.4f, 1e-4f);
  EXPECT_NEAR(Played(c), 0.4f, 1e-4f);
  EXPECT_NEAR(Played(d), 0.2f, 1e-4f);

  // Leaving and joining again between two frames.
  c->SetEnabled(false);
  c->SetEnabled(true);
  tw.Frames(5, kStep);
  EXPECT_NEAR(Played(c), 0.5f, 1e-4f);
}

// Members that join or leave during a walk: animators wait for the next walk, while players made by
// an animator's hook play from the same frame (their walk comes after the animators').
TEST(AnimationSystemWalk, JoiningDuringAWalkCountsFromTheNextOneForAnimators) {
  TestWorld tw;
  Animator* first = AnimatedObject(kWalkOnly, "First");
  Animator* later = AnimatedObject(kWalkOnly, "Later");
  tw.Frames(5, kStep);

  Animator* made = nullptr;
  ClipPlayer* player = nullptr;
  first->gameObject()->AddComponent<DuringTheWalk>()->once = [&] {
    later->SetEnabled(false);
    made = AnimatedObject(kWalkOnly, "Made");
    auto* go = GameObject::Create("Prop");
    player = go->AddComponent<ClipPlayer>();
    player->AddClip(TestClip("long"), "long");
    player->Play("long");
  };
  tw.Frames(1, kStep);
  ASSERT_NE(made, nullptr);
  EXPECT_NEAR(Played(later), 0.1f, 1e-4f);  // left before its turn in this walk
  EXPECT_FLOAT_EQ(Played(made), 0.0f);
  EXPECT_NEAR(player->time(), kStep, 1e-6f);

  later->SetEnabled(true);
  tw.Frames(5, kStep);
  EXPECT_NEAR(Played(first), 0.22f, 1e-4f);
  EXPECT_NEAR(Played(later), 0.2f, 1e-4f);
  EXPECT_NEAR(Played(made), 0.1f, 1e-4f);
  EXPECT_NEAR(player->time(), 6 * kStep, 1e-5f);
}

}  // namespace
}  // namespace Engine::Testing
