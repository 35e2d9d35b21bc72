/*
 * Drives the on-screen controls with simulated touches and follows a drag from the stick through
 * the axes and the typed Move input to the hero's walk. The tests share a world that adds touch
 * helpers to the loaded game scene. Which panel is shown decides what the stick feeds, so the last
 * test switches panels while a finger is still down.
 */
#include <gtest/gtest.h>

#include "content/scenes/DemoStick.h"
#include "content/scenes/Scenes.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "game/camera/input/InputManager.h"
#include "game/ui/controls/Controls.h"
#include "game/ui/controls/ControlsPanelManager.h"
#include "tests/content/GameSceneWorld.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;
using Game::Character::Input::InputManager;
using Game::Character::Input::InputType;
using Game::UI::Controls;
using Game::UI::ControlsPanelManager;
using Game::UI::ControlsType;

namespace {

struct GameWorld : ContentTests::GameSceneWorld {
  InputSystem& In() { return tw.world().GetSystem<InputSystem>(); }
  // The fallback of (-9, -9) lies outside the stick's range, so a missing Move input cannot be
  // mistaken for a stick at rest.
  Vector2 Move() { return InputManager::Instance().GetInput<Vector2>(InputType::Move, Vector2{-9, -9}); }
  // Drags finger 0 from one point to another over some frames and holds it there.
  void DragAndHold(Vector2 from, Vector2 to, int frames) {
    // The touch gets a frame of its own before it moves. The steps then run from 1 to frames, so
    // the last one lands exactly on to: a drag of (60, 80) over 10 frames starts with (6, 8). The
    // finger stays down until the caller lifts it.
    In().TouchDown(0, from);
    tw.Frames(1);
    for (int i = 1; i <= frames; ++i) {
      In().TouchMove(0, from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
      tw.Frames(1);
    }
  }
};

constexpr Vector2 kMoveStick{180, 180};  // the stick's centre on a screen of the layout's size

}  // namespace

TEST(GameControls, TheControlsCanvasShowsTheCharacterOnFootAndHasAPanelForEveryKindOfPlay) {
  GameWorld g;
  ASSERT_NE(GameObject::Find(ControlsPanelManager::kPath), nullptr);
  ControlsPanelManager& m = ControlsPanelManager::Instance();
  EXPECT_EQ(m.ActivePanel()->ControlsType, ControlsType::Character);
  for (ControlsType t : {ControlsType::Character, ControlsType::Car, ControlsType::Moto, ControlsType::Bike,
                         ControlsType::Tank, ControlsType::Copter, ControlsType::Mech})
    EXPECT_TRUE(m.Panels().contains(t)) << static_cast<int>(t);
  // The path the player set-up looks its buttons up under.
  EXPECT_NE(GameObject::Find("UI/Canvas/Game/Controls/Character/OnGroundControls/MoveStick"), nullptr);
  EXPECT_NE(InputManager::Instance().GetInputPresetCurrent(), nullptr);
}

TEST(GameControls, ADragOnTheMoveStickReachesTheTypedMoveInputAndWalksTheHero) {
  GameWorld g;
  GameObject* hero = GameObject::Find("Hero");
  ASSERT_NE(hero, nullptr);
  const Vector3 start = hero->transform()->Position();
  // Zero and not the fallback, so the input is already there before the first touch.
  EXPECT_EQ(g.Move(), Vector2::Zero());

  g.DragAndHold(kMoveStick, kMoveStick + Vector2{60, 80}, 10);  // 100 px: full scale
  g.tw.Frames(10);
  // The offset (60, 80) is 100 px long, the full scale, which gives 60 / 100 = 0.6 and 80 / 100 =
  // 0.8.
  EXPECT_NEAR(g.Move().x, 0.6f, 1e-3f);
  EXPECT_NEAR(g.Move().y, 0.8f, 1e-3f);
  EXPECT_TRUE(g.tw.log().Contains(LogLevel::Debug, "Typed input Move (0.5"));
  const Vector3 walked = hero->transform()->Position() - start;
  EXPECT_GT(walked.z, 0);
  EXPECT_GT(walked.x, 0);

  g.In().TouchUp(0);
  g.tw.Frames(12);
  EXPECT_EQ(g.Move(), Vector2::Zero());
  EXPECT_TRUE(g.tw.log().Contains(LogLevel::Debug, "Typed input Move (0.00, 0.00)"));
}

TEST(GameControls, TheStickFeedsTheGameOnlyWhileItsPanelIsShown) {
  GameWorld g;
  Controls::SetControlsByType(ControlsType::Tank);
  g.DragAndHold(kMoveStick, kMoveStick + Vector2{50, 50}, 5);
  // The tank's stick steers only; its pedals own the vertical axis.
  EXPECT_NEAR(Controls::GetAxis("Horizontal"), 0.5f, 1e-3f);
  // The drag went up as far as it went sideways, yet nothing of it may reach this axis.
  EXPECT_EQ(Controls::GetAxis("Vertical"), 0);
  // The finger is still held at this point, so the axis must fall to 0 because the panel changed
  // and not because of a release.
  Controls::SetControlsSubPanel(ControlsType::Character, 1);  // flying, as the move state asks
  EXPECT_EQ(Controls::GetAxis("Horizontal"), 0);
  // The next drag uses finger 0 again, so it has to be lifted first.
  g.In().TouchUp(0);
  g.tw.Frames(2);
  g.DragAndHold(kMoveStick, kMoveStick + Vector2{0, -50}, 5);
  EXPECT_NEAR(Controls::GetAxis("Vertical"), -0.5f, 1e-3f);
  EXPECT_TRUE(GameObject::Find("UI/Canvas/Game/Controls/Character/FlyControls") != nullptr);
}
