/*
 * Runs the dead, shop and first-person camera modes in a complete rig and checks where they put
 * the camera. Build wires up a target with a visible body, one mode of each kind, their config
 * components and the manager, then wakes everything together. From there a test changes config
 * values, the target or the look input, steps time, and reads the camera's transform or the body's
 * renderer. Values the modes read on activation, such as the camera's start position, have to be
 * in place before Build resumes activation.
 */
#include <gtest/gtest.h>

#include <cmath>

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
#include "game/camera/modes/DeadCameraMode.h"
#include "game/camera/modes/FPSCameraMode.h"
#include "game/camera/modes/ShopCameraMode.h"
#include "game/foundation/utils/Math.h"
#include "tests/support/MathAsserts.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using namespace Game::Character;
using Engine::Testing::ExpectNear;
using Engine::Testing::TestWorld;
using Game::Character::Input::InputType;

namespace {

constexpr float kPi = 3.14159265f;

// Feeds whatever the test last put in rotate to the Rotate input at each refresh, and writes no
// other input.
class LookPreset : public Input::GameInput {
 public:
  Vector2 rotate;
  Input::InputPreset PresetType() const override { return Input::InputPreset::ThirdPerson; }
  void UpdateInput(std::span<Input::Input> inputs) override { SetInput(inputs, InputType::Rotate, rotate); }
};

// Angle about the vertical axis in radians, 0 along +z and growing towards +x: (1, 0, 0) gives pi
// / 2.
float Heading(Vector3 v) { return std::atan2(v.x, v.z); }
// Converts to degrees and flips the sign, so looking down counts as positive.
float Pitch(Vector3 forward) {
  float x, y;
  Utils::Math::ToSpherical(forward, x, y);
  return -y * 57.29578f;
}

// One mode of each of the three kinds on the rig, the camera beside them; the test picks which one
// the manager starts with, so no switch blend stands between the mode and the camera.
class ModesTest : public ::testing::Test {
 protected:
  enum class Start { Dead, Shop, FPS };

  void Build(Start start, bool withCollision = false) {
    // Set before any component wakes, so that whatever they do with the data folder happens in the
    // temporary directory.
    DataFolder::SetPath(dir_.Path());
    World& world = tw_.world();
    world.SuspendActivation();
    auto* input = GameObject::Create("CameraInput", CameraInstance::GetCameraRoot()->transform());
    preset_ = input->AddComponent<LookPreset>();
    input->AddComponent<Input::InputManager>();
    hero_ = GameObject::Create("Hero")->transform();
    // The visible body is a child of the target, so hiding it leaves the target's own transform
    // alone.
    body_ = CreatePrimitive(PrimitiveType::Cube, hero_)->GetComponent<MeshRenderer>();
    auto* rig = GameObject::Create("Rig");
    auto* deadObject = GameObject::Create("Dead", rig->transform());
    deadConfig_ = deadObject->AddComponent<DeadConfig>();
    dead_ = deadObject->AddComponent<DeadCameraMode>();
    shop_ = GameObject::Create("Shop", rig->transform())->AddComponent<ShopCameraMode>();
    auto* fpsObject = GameObject::Create("FirstPerson", rig->transform());
    fpsConfig_ = fpsObject->AddComponent<FPSConfig>();
    fps_ = fpsObject->AddComponent<FPSCameraMode>();
    auto* camera = GameObject::Create("Main Camera", rig->transform());
    camera_ = camera->AddComponent<Camera>();
    // Placed before activation because the dead camera takes its first distance from here: (0, 3,
    // -4) is 5 away from the origin.
    camera->transform()->SetPosition(cameraStart_);
    if (withCollision) {
      camera->AddComponent<CollisionConfig>();
      camera->AddComponent<CameraCollision>();
    }
    manager_ = camera->AddComponent<CameraManager>();
    // The casts are required: pointers to three different mode classes have no common type for the
    // conditional operator.
    manager_->ActivateModeOnStart = start == Start::Dead   ? static_cast<CameraMode*>(dead_)
                                    : start == Start::Shop ? static_cast<CameraMode*>(shop_)
                                                           : static_cast<CameraMode*>(fps_);
    // A derived fixture that wants another target sets target_ before it calls Build; otherwise
    // the hero is followed.
    manager_->CameraTarget = target_ ? target_ : hero_;
    world.ResumeActivation();
  }
  // The path is static state and would outlast the fixture. The destructor body runs before the
  // members are destroyed, so it is replaced while the temporary directory still exists.
  ~ModesTest() override { DataFolder::SetPath({}); }

  Transform* CameraT() const { return camera_->transform(); }

  TestSupport::TempDir dir_;
  ScopedPrefs prefs_;
  TestWorld tw_;
  Vector3 cameraStart_{0, 3, -4};  // 5 m from the hero at the origin
  Transform* target_ = nullptr;
  LookPreset* preset_ = nullptr;
  Transform* hero_ = nullptr;
  MeshRenderer* body_ = nullptr;
  DeadConfig* deadConfig_ = nullptr;
  DeadCameraMode* dead_ = nullptr;
  ShopCameraMode* shop_ = nullptr;
  FPSConfig* fpsConfig_ = nullptr;
  FPSCameraMode* fps_ = nullptr;
  Camera* camera_ = nullptr;
  CameraManager* manager_ = nullptr;
};

// ---- dead

TEST_F(ModesTest, TheDeadCameraCirclesAtHalfARadianASecondLookingFiftyDegreesDown) {
  Build(Start::Dead);
  tw_.Frames(1);
  const float before = Heading(CameraT()->Forward());
  tw_.Seconds(1);
  // The remainder folds the difference into -pi to pi, so a heading that wraps does not matter.
  // Going from 3.0 to -2.783 is -5.783 as plain numbers, and adding 2 * pi gives the expected 0.5.
  EXPECT_NEAR(std::remainder(Heading(CameraT()->Forward()) - before, 2 * kPi), 0.5f, 1e-3);
  EXPECT_NEAR(Pitch(CameraT()->Forward()), 50, 1e-2);
  EXPECT_FLOAT_EQ(camera_->FieldOfView(), 60);
  // It looks at the body from wherever it has gone round to.
  ExpectNear(CameraT()->Position() + CameraT()->Forward() * dead_->targetDistance, hero_->Position(), 1e-3f);
}

TEST_F(ModesTest, WithCollisionAndNothingInTheWayTheDeadCameraSettlesAtItsDistance) {
  Build(Start::Dead, true);
  EXPECT_NEAR(dead_->targetDistance, 5, 1e-3);  // it starts where the camera was
  // Three seconds is enough to ease from 5 to within 0.01 of 2. The next check makes sure the
  // camera has really moved there and not just the stored distance.
  tw_.Seconds(3);
  EXPECT_NEAR(dead_->targetDistance, 2, 1e-2);
  EXPECT_NEAR(Vector3::Distance(CameraT()->Position(), hero_->Position()), 2, 1e-2);
}

TEST_F(ModesTest, WithoutCollisionTheDeadCameraKeepsTheDistanceItHadOnActivation) {
  Build(Start::Dead, true);
  // The collision components are on the camera here, so it is the config flag alone that keeps the
  // distance at 5.
  deadConfig_->SetBool("Default", "Collision", false);
  tw_.Seconds(3);
  EXPECT_NEAR(dead_->targetDistance, 5, 1e-3);
  EXPECT_NEAR(Vector3::Distance(CameraT()->Position(), hero_->Position()), 5, 1e-3);
}

TEST_F(ModesTest, TheDeadCameraFollowsItsTargetWithTheOffsetTurnedWithTheCamera) {
  Build(Start::Dead);
  deadConfig_->SetVector3("Default", "TargetOffset", {0, 1, 0});
  hero_->SetPosition({10, 0, 10});
  tw_.Seconds(0.5f);
  // A vertical offset is not changed by a turn about the vertical axis, so the expected point is
  // the hero's position plus 1 in y, however far the camera has circled.
  EXPECT_NEAR(Vector3::Distance(dead_->cameraTarget, {10, 1, 10}), 0, 1e-3);
}

// ---- shop

class ShopTest : public ModesTest {
 protected:
  // The target has to be set before Build, which reads it when it wires up the manager.
  void BuildShop() {
    // The item on a shelf that is itself turned and moved, so local and world differ.
    shelf_ = GameObject::Create("Shelf")->transform();
    shelf_->SetPosition({20, 0, 5});
    shelf_->SetEulerAngles({0, 90, 0});
    target_ = GameObject::Create("Item", shelf_)->transform();
    target_->SetLocalPosition({3, 1, 4});
    Build(Start::Shop);
  }
  Transform* shelf_ = nullptr;
};

TEST_F(ShopTest, TheViewpointStandsAtLocalXMinusTwoBesideTheItemLookingAtIt) {
  BuildShop();
  GameObject* finder = shop_->positionFinder.Get();
  ASSERT_NE(finder, nullptr);
  EXPECT_EQ(finder->Name(), "Position Finder");
  EXPECT_EQ(finder->transform()->Parent(), shelf_);
  // Only the local x is replaced; y and z come from the item, so (3, 1, 4) becomes (-2, 1, 4).
  // With the shelf at (20, 0, 5) and turned by 90 degrees, the item is at (24, 1, 2) in the world
  // and the viewpoint at (24, 1, 7).
  ExpectNear(finder->transform()->LocalPosition(), {-2, 1, 4});
  const Vector3 toItem = (target_->Position() - finder->transform()->Position()).Normalized();
  ExpectNear(finder->transform()->Forward(), toItem);
  // Another item moves the viewpoint beside it.
  Transform* other = GameObject::Create("Other", shelf_)->transform();
  other->SetLocalPosition({7, 2, -1});
  manager_->SetCameraTarget(other);
  // The same finder object is moved for the new item, with no frame needed. Its local x is -2
  // again, whatever the item's own x is.
  EXPECT_EQ(shop_->positionFinder.Get(), finder);
  ExpectNear(finder->transform()->LocalPosition(), {-2, 2, -1});
}

TEST_F(ShopTest, EachFrameStepCoversOnePercentOfTheRemainingWay) {
  BuildShop();
  const Vector3 goal = shop_->positionFinder->transform()->Position();
  float remaining = Vector3::Distance(cameraStart_, goal);
  for (int i = 0; i < 20; ++i) {
    tw_.Frames(1);
    const float now = Vector3::Distance(CameraT()->Position(), goal);
    // The step is a share per frame, not per second. The way is about 26.48 long at first, so
    // frame one covers 0.26, and after twenty frames about 82 percent of it is still left.
    EXPECT_NEAR(now, remaining * 0.99f, 1e-3f) << "frame " << i;
    remaining = now;
  }
  // A store mode name changes nothing: the mode has no store.
  shop_->SetCameraConfigMode("Aim");
  EXPECT_EQ(shop_->Configuration(), nullptr);
}

// ---- first person

TEST_F(ModesTest, TheFirstPersonEyeIsAtTheOffsetInWorldAxes) {
  Build(Start::FPS);
  fpsConfig_->SetVector3("Default", "TargetOffset", {1, 1.6f, 0});
  hero_->SetPosition({4, 0, 4});
  hero_->SetEulerAngles({0, 90, 0});  // a local offset would point along world -z
  tw_.Seconds(0.5f);                  // the live table has taken the stored offset
  // The offset is added unrotated: (4, 0, 4) + (1, 1.6, 0). Turned with the hero it would give (4,
  // 1.6, 3) instead.
  ExpectNear(CameraT()->Position(), {5, 1.6f, 4});
  ExpectNear(fps_->GetEyePos(), {5, 1.6f, 4});
}

TEST_F(ModesTest, TheFirstPersonLookInputIsScaledByAHundredth) {
  Build(Start::FPS);
  tw_.Seconds(0.2f);  // past the hold along the target's forward direction
  const float before = Heading(CameraT()->Forward());
  preset_->rotate = {0.5f, 0};
  tw_.Frames(1);
  // RotationSpeedX 8 x 0.5 x 0.01.
  EXPECT_NEAR(std::remainder(Heading(CameraT()->Forward()) - before, 2 * kPi), 0.04f, 1e-4);
  // Negative y turns the view down. The input is far larger than needed, so that the limit alone
  // decides the result.
  preset_->rotate = {0, -1000};
  tw_.Frames(1);
  EXPECT_NEAR(Pitch(CameraT()->Forward()), 80, 1e-2);  // held at "RotationYMax"
}

TEST_F(ModesTest, TheBodyIsHiddenAfterTheHoldAndShownAgainWhenTheModeIsLeft) {
  Build(Start::FPS);
  hero_->SetEulerAngles({0, 45, 0});
  // Together with the check after another 0.1 s, this places the end of the hold between 0.05 and
  // 0.15 s after activation.
  tw_.Seconds(0.05f);
  EXPECT_TRUE(body_->Enabled());
  EXPECT_NEAR(Heading(CameraT()->Forward()), kPi / 4, 1e-3);  // held along the body's forward
  tw_.Seconds(0.1f);
  EXPECT_FALSE(body_->Enabled());
  EXPECT_TRUE(fps_->targetHide);
  manager_->SetMode(dead_);
  EXPECT_TRUE(body_->Enabled());
  // Back again: hidden after the hold once more.
  manager_->SetMode(fps_);
  // If the hold did not start afresh on each activation, the body would already be hidden at this
  // point.
  tw_.Seconds(0.05f);
  EXPECT_TRUE(body_->Enabled());
  tw_.Seconds(0.1f);
  EXPECT_FALSE(body_->Enabled());
}

TEST_F(ModesTest, WithHideTargetOffTheBodyStaysShown) {
  Build(Start::FPS);
  fpsConfig_->SetBool("Default", "HideTarget", false);
  // Well past the hold, which ends within 0.15 s, so the body is visible because of the flag and
  // not because it is too early.
  tw_.Seconds(0.5f);
  EXPECT_TRUE(body_->Enabled());
}

TEST_F(ModesTest, ABodyHiddenForOneTargetIsShownWhenTheCameraFollowsAnother) {
  Build(Start::FPS);
  tw_.Seconds(0.3f);
  ASSERT_FALSE(body_->Enabled());
  Transform* other = GameObject::Create("Other")->transform();
  MeshRenderer* otherBody = CreatePrimitive(PrimitiveType::Cube, other)->GetComponent<MeshRenderer>();
  manager_->SetCameraTarget(other);
  // No frame has run since the target changed: the old body is shown again within SetCameraTarget
  // itself.
  EXPECT_TRUE(body_->Enabled());
  // One frame is shorter than the hold seen after an activation, so a new target does not start
  // another hold.
  tw_.Frames(1);
  EXPECT_FALSE(otherBody->Enabled());
  manager_->SetMode(dead_);
  EXPECT_TRUE(otherBody->Enabled());
}

}  // namespace
