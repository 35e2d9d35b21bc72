/*
 * Checks the third-person camera mode from input to final camera position: following, the hold
 * after activation, pitch limits, swinging back, auto-aim, collision and the dead zone. Each test
 * calls Build first, which wires a world with a scripted preset, a hero and two modes, and adds
 * collision on request. The test then sets the preset's fields, runs frames and reads the camera
 * or the mode's public state. Tests of the look input run past the first second, because until
 * then the camera is held behind the target.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/PreferenceStore.h"
#include "game/camera/CameraInstance.h"
#include "game/camera/CameraManager.h"
#include "game/camera/collision/CameraCollision.h"
#include "game/camera/collision/CollisionConfig.h"
#include "game/camera/config/DefaultConfigs.h"
#include "game/camera/input/InputManager.h"
#include "game/camera/modes/ThirdPersonCameraMode.h"
#include "game/foundation/managers/GameManager.h"
#include "game/foundation/utils/Math.h"
#include "game/weapons/TargetManager.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using namespace Game::Character;
using Engine::Testing::TestWorld;
using Game::Character::Input::InputType;

namespace {

// Writes the typed inputs the test sets, every frame, as a preset would.
class ScriptedPreset : public Input::GameInput {
 public:
  // These values stay in force on every frame until a test changes them, so a press lasts until it
  // is taken back.
  Vector2 rotate, move;
  bool reset = false, aim = false;
  Input::InputPreset PresetType() const override { return Input::InputPreset::ThirdPerson; }
  void UpdateInput(std::span<Input::Input> inputs) override {
    SetInput(inputs, InputType::Rotate, rotate);
    SetInput(inputs, InputType::Move, move);
    SetInput(inputs, InputType::Reset, reset);
    SetInput(inputs, InputType::Aim, aim);
  }
};

float Heading(Vector3 v) { return std::atan2(v.x, v.z); }
float AngleBetween(float a, float b) { return std::fabs(std::remainder(a - b, 2 * 3.14159265f)); }

class ThirdPersonTest : public ::testing::Test {
 protected:
  // A method and not a constructor, so that a test can choose collision. The pointers below are
  // null until it has run, so it has to come first in a test.
  void Build(bool withCollision = false) {
    DataFolder::SetPath(dir_.Path());
    World& world = tw_.world();
    world.SuspendActivation();
    GameObject::Create("GameManager")->AddComponent<Game::Managers::GameManager>();
    auto* input = GameObject::Create("CameraInput", CameraInstance::GetCameraRoot()->transform());
    preset_ = input->AddComponent<ScriptedPreset>();
    input->AddComponent<Input::InputManager>();
    hero_ = GameObject::Create("Hero")->transform();
    auto* rig = GameObject::Create("Rig");
    auto* modeObject = GameObject::Create("ThirdPerson", rig->transform());
    config_ = modeObject->AddComponent<ThirdPersonConfig>();
    mode_ = modeObject->AddComponent<ThirdPersonCameraMode>();
    auto* other = GameObject::Create("Big", rig->transform());
    other->AddComponent<ThirdPersonConfigBIG>();
    big_ = other->AddComponent<ThirdPersonCameraModeBIG>();
    auto* camera = GameObject::Create("Main Camera", rig->transform());
    camera_ = camera->AddComponent<Camera>();
    // Without collision the camera stands at the mode's plain distance, which keeps those tests
    // free of any effect from scene geometry.
    if (withCollision) {
      camera->AddComponent<CollisionConfig>();
      camera->AddComponent<CameraCollision>();
    }
    manager_ = camera->AddComponent<CameraManager>();
    manager_->ActivateModeOnStart = mode_;
    manager_->CameraTarget = hero_;
    world.ResumeActivation();
  }
  ~ThirdPersonTest() override { DataFolder::SetPath({}); }

  Vector3 Forward() const { return camera_->transform()->Forward(); }
  // The sign is turned round against the elevation: looking down is positive, and a view 30
  // degrees above level gives -30.
  float Pitch() const {
    float x, y;
    Utils::Math::ToSpherical(Forward(), x, y);
    return -y * 57.29578f;
  }

  TestSupport::TempDir dir_;
  ScopedPrefs prefs_;
  TestWorld tw_;
  ScriptedPreset* preset_ = nullptr;
  Transform* hero_ = nullptr;
  ThirdPersonConfig* config_ = nullptr;
  ThirdPersonCameraMode* mode_ = nullptr;
  ThirdPersonCameraModeBIG* big_ = nullptr;
  Camera* camera_ = nullptr;
  CameraManager* manager_ = nullptr;
};

TEST_F(ThirdPersonTest, WithoutSpringOrDeadZoneTheCameraFollowsTheFilteredTargetAtItsDistance) {
  Build();
  for (int i = 0; i < 40; ++i) {
    hero_->Translate({0, 0, 0.05f}, Space::World);
    tw_.Frames(1, 0.02f);
    // Exact equality is meant. With neither spring nor dead zone the mode takes the filter's
    // output as it is, with no further smoothing.
    EXPECT_EQ(mode_->targetPos, mode_->targetFilter.GetValue());
  }
  EXPECT_NEAR(Vector3::Distance(camera_->transform()->Position(), mode_->cameraTarget), 2, 1e-3);
  EXPECT_FLOAT_EQ(camera_->FieldOfView(), 60);
  EXPECT_FALSE(Game::Managers::GameManager::instance()->playerIsDriving);
  // The choice of mode also writes the driving flag on the game manager: the big mode sets it, and
  // going back clears it.
  manager_->SetMode(big_);
  EXPECT_TRUE(Game::Managers::GameManager::instance()->playerIsDriving);
  manager_->SetMode(mode_);
  EXPECT_FALSE(Game::Managers::GameManager::instance()->playerIsDriving);
}

TEST_F(ThirdPersonTest, ActivationAndResetHoldTheCameraBehindTheTarget) {
  Build();
  hero_->SetEulerAngles({0, 90, 0});
  // The look input is on from the first frame, so the check at 0.9 s shows that the hold overrides
  // it, not that it was missing.
  preset_->rotate = {0.2f, 0};
  tw_.Seconds(0.9f);
  EXPECT_LT(AngleBetween(Heading(Forward()), 1.5708f), 1e-3);  // held for the first second
  tw_.Seconds(0.3f);
  EXPECT_GT(AngleBetween(Heading(Forward()), 1.5708f), 0.1f);  // then the look input turns it
  preset_->rotate = {};
  preset_->reset = true;
  tw_.Frames(1);
  preset_->reset = false;
  tw_.Seconds(0.05f);
  EXPECT_LT(AngleBetween(Heading(Forward()), 1.5708f), 1e-3);
}

TEST_F(ThirdPersonTest, ThePitchStaysInsideItsLimitsWhateverTheLookInput) {
  Build();
  // Gets past the hold of the first second, during which a look input would prove nothing about
  // the limits.
  tw_.Seconds(1.1f);
  // The values run one after another on the same camera, so each starts from the pitch the last
  // one left. The huge ones would carry the angle round many times if it were not limited before
  // use.
  for (float y : {0.5f, 3.0f, 50.0f, -0.5f, -3.0f, -50.0f, 1e6f}) {
    preset_->rotate = {0, y};
    tw_.Frames(3);
    EXPECT_LE(Pitch(), 80.01f) << y;
    EXPECT_GE(Pitch(), -80.01f) << y;
  }
  // A large input must end at the limit itself, not somewhere short of it. The sign of the pitch
  // is left open.
  preset_->rotate = {0, 50};
  tw_.Frames(2);
  EXPECT_NEAR(std::fabs(Pitch()), 80, 0.01f);
}

TEST_F(ThirdPersonTest, TheCameraSwingsBackOnRealTimeOnlyAfterTheLookWasTurned) {
  Build();
  tw_.Seconds(1.1f);
  const float behind = Heading(hero_->Forward());
  EXPECT_LT(AngleBetween(Heading(Forward()), behind), 1e-3);
  // Without a look input there is nothing to swing back from, whatever the wait.
  tw_.Seconds(2);
  EXPECT_FALSE(mode_->hasRotated);
  preset_->rotate = {0.1f, 0};
  tw_.Frames(5);
  preset_->rotate = {};
  const float turned = Heading(Forward());
  // Makes sure the look really moved the camera; otherwise the swing back below would pass without
  // anything happening.
  ASSERT_GT(AngleBetween(turned, behind), 0.3f);
  Time::SetTimeScale(0.5f);  // slow motion must not slow the countdown
  tw_.Seconds(0.8f);
  EXPECT_NEAR(Heading(Forward()), turned, 1e-3);
  tw_.Seconds(1.5f);
  EXPECT_LT(AngleBetween(Heading(Forward()), behind), 0.1f);
  // The flag is cleared once the camera has swung back, which returns the mode to the state where
  // waiting does nothing.
  EXPECT_FALSE(mode_->hasRotated);
  // The time scale is global and would slow later tests if it were left at a half.
  Time::SetTimeScale(1);
}

TEST_F(ThirdPersonTest, AutoAimTurnsTheCameraForAFifthOfASecondPerPress) {
  Build();
  auto* aiming = GameObject::Create("TargetManager")->AddComponent<Game::Weapons::TargetManager>();
  tw_.Frames(1);
  // Held still: its own search and crosshair step would clear the target set here.
  aiming->SetEnabled(false);
  aiming->UseAutoAim = true;
  aiming->AutoAimTarget = GameObject::Create("Enemy")->transform();
  // To the hero's right, a quarter turn from where the camera looks, so there is plenty of angle
  // left to turn.
  aiming->AutoAimTarget->SetPosition({10, 1.6f, 0});
  tw_.Seconds(1.1f);
  const float start = Heading(Forward());
  preset_->aim = true;
  // Longer than the fifth of a second that one press may turn, so the camera has stopped by the
  // time afterTurn is read.
  tw_.Seconds(0.25f);
  const float afterTurn = Heading(Forward());
  EXPECT_GT(AngleBetween(afterTurn, start), 0.01f);
  // The flag marks this press as used up. It stays set while aim is held and clears on release,
  // which is what lets the next press turn again.
  EXPECT_TRUE(mode_->currentAutoAimPerformed);
  tw_.Seconds(0.5f);
  EXPECT_NEAR(Heading(Forward()), afterTurn, 1e-4);  // held aim does not keep turning
  preset_->aim = false;
  tw_.Frames(1);
  EXPECT_FALSE(mode_->currentAutoAimPerformed);
  preset_->aim = true;
  tw_.Seconds(0.1f);
  // This needs the first press to stop short of the enemy; had it turned all the way, the second
  // would have nothing left to do.
  EXPECT_GT(AngleBetween(Heading(Forward()), afterTurn), 0.001f);
}

TEST_F(ThirdPersonTest, ABlockedViewPullsTheCameraInAndLiftsTheLookAtPointTowardTheHead) {
  Build(true);
  // A wall a metre behind the target: the camera may stand only half a metre back.
  GameObject* wall = CreatePrimitive(PrimitiveType::Cube);
  // The wall is 0.1 thick and centred at -1.05, so its near face is at -1.0. Taking off the
  // half-metre tolerance leaves 0.5 for the camera.
  wall->transform()->SetPosition({0, 1, -1.05f});
  wall->transform()->SetLocalScale({10, 10, 0.1f});
  wall->AddComponent<BoxCollider>();
  tw_.Seconds(3, 0.02f);
  EXPECT_NEAR(mode_->targetDistance, 0.5f, 0.05f);
  const Vector3 p = mode_->targetPos;
  const Vector3 head = mode_->GetTargetHeadPos();
  // The look-at point must rise at least half the way from the target position to the head. With
  // those at heights 1 and 1.6, it would have to reach 1.3.
  EXPECT_GE(mode_->cameraTarget.y - p.y, 0.5f * (head.y - p.y));
}

// A wall that comes between the target and the camera, or that the view turns onto, stops the
// camera in front of it on that very frame: easing in, or placing along the direction the fixed
// step measured before the turn, would leave it inside the wall. The wall's near face is a metre
// from the target; the camera keeps the tolerance (half a metre) off it.
class ThirdPersonWallTest : public ThirdPersonTest,
                            public ::testing::WithParamInterface<std::pair<Vector3, Vector2>> {};

TEST_P(ThirdPersonWallTest, TheCameraNeverStandsBehindAWallThatBlocksItsView) {
  const auto [wallAt, turn] = GetParam();
  Build(true);
  tw_.Seconds(1.5f, 0.02f);
  // The view has to be clear at first, with the camera at its full 2 metres; if it were already
  // close, the limits below would hold for the wrong reason.
  ASSERT_NEAR(Vector3::Distance(camera_->transform()->Position(), mode_->cameraTarget), 2, 1e-2);
  GameObject* wall = CreatePrimitive(PrimitiveType::Cube);
  wall->transform()->SetPosition(wallAt);
  wall->transform()->SetLocalScale({10, 10, 0.1f});
  wall->AddComponent<BoxCollider>();
  // The wall and the turn both arrive before a single frame, so the first check has no earlier
  // frame to lean on. The second check, a second later, covers the settled camera.
  preset_->rotate = turn;
  tw_.Frames(1, 0.02f);
  preset_->rotate = {};
  EXPECT_LE(Vector3::Distance(camera_->transform()->Position(), mode_->cameraTarget), 0.5f + 1e-3f);
  tw_.Seconds(1, 0.02f);
  EXPECT_LE(Vector3::Distance(camera_->transform()->Position(), mode_->cameraTarget), 0.5f + 1e-3f);
}

// A wall that appears behind the target; a look that turns the view half round onto a wall ahead.
INSTANTIATE_TEST_SUITE_P(Walls, ThirdPersonWallTest,
                         ::testing::Values(std::pair{Vector3{0, 1, -1.05f}, Vector2{}},
                                           std::pair{Vector3{0, 1, 1.05f}, Vector2{3.14159265f / 8, 0}}));

TEST_F(ThirdPersonTest, InsideTheDeadZoneTheTargetMovesFreelyAndOutsideItDragsTheCameraToTheRim) {
  Build();
  // Set before the wait, so the target position is already at rest under the dead zone when it is
  // read.
  config_->SetVector2("Default", "DeadZone", {1, 2});
  tw_.Seconds(1.1f, 0.02f);
  const Vector3 rest = mode_->targetPos;
  hero_->SetPosition({0.5f, 0, 0});
  tw_.Seconds(0.5f, 0.02f);
  // Exact equality: half a metre is inside the radius of 1, so even a slow drift toward the hero
  // would be wrong.
  EXPECT_EQ(mode_->targetPos, rest);
  hero_->SetPosition({3, 0, 0});
  tw_.Seconds(0.5f, 0.02f);
  // With the hero at x = 3 and a radius of 1, the target position is dragged to about x = 2 and
  // stops there, at the rim.
  EXPECT_NEAR(Vector3::Distance(mode_->targetPos, hero_->Position()), 1, 0.05f);
}

// A fraction of a distance of 0 would be 0 / 0, which is NaN, and NaN spreads through every sum it
// enters. The checks follow that path from the collision distance through the look-at point to the
// camera itself.
TEST_F(ThirdPersonTest, AZeroDistanceFromAFileDoesNotPoisonTheCollisionFraction) {
  Build(true);
  config_->SetFloat("Default", "Distance", 0);
  tw_.Seconds(0.5f, 0.02f);
  EXPECT_TRUE(std::isfinite(mode_->collisionTargetDist));
  EXPECT_TRUE(std::isfinite(mode_->cameraTarget.y));
  EXPECT_TRUE(std::isfinite(camera_->transform()->Position().x));
}

}  // namespace
