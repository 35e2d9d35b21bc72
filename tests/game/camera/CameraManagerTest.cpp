/*
 * Checks the camera manager against modes whose pose is plain data, so the poses a test expects
 * are numbers it set itself. The fixture builds the input object, the modes, the camera and the
 * manager while activation is suspended, and resuming it sets the complete rig going at once.
 * Frames are then stepped by hand, and the tests read the camera's transform, the manager's state
 * and one journal of hook calls shared by the modes. Tests that care only about later hooks clear
 * that journal after set-up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/storage/DataFolder.h"
#include "game/camera/CameraInstance.h"
#include "game/camera/CameraManager.h"
#include "game/camera/input/InputManager.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using namespace Game::Character;
using Engine::Testing::TestWorld;

namespace {

// A mode that puts the camera at a pose of its own, which may drift, and records its hooks.
class PoseMode : public CameraMode {
 public:
  Modes::Type kind = Modes::Type::ThirdPerson;
  Vector3 position;
  Vector3 velocity;  // the pose drifts this much per second
  float yaw = 0;
  float fov = 60;
  std::vector<std::string>* journal = nullptr;

  Modes::Type Type() const override { return kind; }
  void Init() override {
    CameraMode::Init();
    Note("Init");
  }
  void OnActivate() override { Note("OnActivate"); }
  void OnDeactivate() override { Note("OnDeactivate"); }
  void SetCameraTarget(Transform* target) override {
    CameraMode::SetCameraTarget(target);
    Note("SetCameraTarget");
  }
  // Records whether the object was already active, so the journal also shows that the object is
  // switched on before Reset runs.
  void Reset() override { Note(gameObject()->ActiveSelf() ? "Reset(active)" : "Reset(inactive)"); }
  // Overwrites the camera's pose on each call, so a change to position, yaw or fov shows at the
  // next one. With a velocity of 3 along z, a frame of 1/60 s moves the pose by 0.05; with a delta
  // time of zero it stays where it is.
  void PostUpdate() override {
    position += velocity * Time::DeltaTime();
    Transform* t = ViewCamera->transform();
    t->SetPosition(position);
    t->SetRotation(Quaternion::Euler(0, yaw, 0));
    ViewCamera->SetFieldOfView(fov);
  }

 private:
  // Entries read as object name, colon, hook, for example "Mode1:Init". Without a journal nothing
  // is recorded.
  void Note(const char* hook) {
    if (journal) journal->push_back(Name() + ":" + hook);
  }
};

// Counts the refreshes of the typed inputs.
class CountingPreset : public Input::GameInput {
 public:
  int updates = 0;
  Input::InputPreset PresetType() const override { return Input::InputPreset::ThirdPerson; }
  void UpdateInput(std::span<Input::Input>) override { ++updates; }
};

class CameraManagerTest : public ::testing::Test {
 protected:
  // A rig of modes, the camera and its manager, woken together as a scene builder would.
  void Build(std::vector<Modes::Type> kinds, int startIndex = 0, bool withTarget = true) {
    World& world = tw().world();
    // Hooks wait until ResumeActivation, so the manager wakes with its start mode and target
    // already assigned and with the modes in place.
    world.SuspendActivation();
    auto* input = GameObject::Create("CameraInput", CameraInstance::GetCameraRoot()->transform());
    preset_ = input->AddComponent<CountingPreset>();
    input->AddComponent<Input::InputManager>();
    // No call hands the modes to the manager: it finds them on waking, and here they are children
    // of the same parent as the camera.
    auto* rig = GameObject::Create("Rig");
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      auto* mode = GameObject::Create("Mode" + std::to_string(i), rig->transform())->AddComponent<PoseMode>();
      mode->kind = kinds[i];
      // Mode i stands at x = 10 * i and is turned by 90 * i degrees, so mode 1 is at (10, 0, 0)
      // with a yaw of 90. Distinct poses tell a test which mode drives the camera.
      mode->position = {static_cast<float>(i) * 10, 0, 0};
      mode->yaw = static_cast<float>(i) * 90;
      mode->journal = &journal_;
      modes_.push_back(mode);
    }
    auto* camera = GameObject::Create("Main Camera", rig->transform());
    camera_ = camera->AddComponent<Camera>();
    manager_ = camera->AddComponent<CameraManager>();
    manager_->ActivateModeOnStart = modes_.empty() ? nullptr : modes_[static_cast<std::size_t>(startIndex)];
    if (withTarget) manager_->CameraTarget = GameObject::Create("Hero")->transform();
    world.ResumeActivation();
  }
  Vector3 CameraPos() const { return camera_->transform()->Position(); }
  // Frames of 1/60 s until the blend ends; the seconds that took, or -1 after 3 s.
  float SecondsToFinish() {
    bool done = false;
    // The callback writes to a local by reference, so it has to be unregistered before this method
    // returns.
    const ListenerId id = manager_->RegisterTransitionCallback([&] { done = true; });
    float seconds = 0;
    while (!done && seconds < 3) {
      tw().Frames(1);
      seconds += 1.0f / 60;
    }
    manager_->UnregisterTransitionCallback(id);
    return done ? seconds : -1;
  }

  TestSupport::TempDir dir_;
  // Held by pointer so that a test can replace the world. The raw pointers below refer to objects
  // in it and are stale once it is gone.
  std::unique_ptr<TestWorld> world_ = std::make_unique<TestWorld>();
  TestWorld& tw() { return *world_; }
  std::vector<PoseMode*> modes_;
  std::vector<std::string> journal_;
  CountingPreset* preset_ = nullptr;
  Camera* camera_ = nullptr;
  CameraManager* manager_ = nullptr;
};

TEST_F(CameraManagerTest, WakingRegistersTheSiblingModesAndActivatesTheStartModeWithoutABlend) {
  Build({Modes::Type::ThirdPerson, Modes::Type::Fly, Modes::Type::Dead}, 1);
  EXPECT_EQ(CameraManager::Instance(), manager_);
  EXPECT_EQ(manager_->RegisteredModes().size(), 3u);
  EXPECT_EQ(manager_->GetCurrentCameraMode(), modes_[1]);
  EXPECT_FALSE(manager_->InTransition());
  EXPECT_FALSE(modes_[0]->gameObject()->ActiveSelf());
  EXPECT_TRUE(modes_[1]->gameObject()->ActiveSelf());
  // The full list is compared, so it also shows that the two modes not chosen received none of
  // these hooks.
  EXPECT_EQ(journal_, (std::vector<std::string>{"Mode1:SetCameraTarget", "Mode1:Init", "Mode1:OnActivate",
                                                "Mode1:Reset(active)"}));
  EXPECT_EQ(modes_[1]->Target.Get(), manager_->CameraTarget.Get());
  EXPECT_EQ(modes_[1]->ViewCamera.Get(), camera_);
  tw().Frames(1);
  EXPECT_EQ(CameraPos(), (Vector3{10, 0, 0}));
}

TEST_F(CameraManagerTest, BlendsEndNearTheirMaximumTimeEvenWhenTheModeKeepsMoving) {
  struct Case {
    bool fast;
    float low, high;
  };
  for (const Case& c : std::vector<Case>{{true, 0.4f, 0.6f}, {false, 0.9f, 1.1f}}) {
    // Build appends to this list. Without the clear, modes_[1] would still be a mode of the
    // previous world.
    modes_.clear();
    journal_.clear();
    // Destroys the old world before the next is constructed; a plain assignment would have both
    // alive at the same time.
    world_.reset();
    world_ = std::make_unique<TestWorld>();
    Build({Modes::Type::ThirdPerson, Modes::Type::Fly});
    tw().Frames(2);
    // Makes the goal move during the blend: at 3 units a second it travels about 1.5 units in a
    // fast blend and 3 in a slow one.
    modes_[1]->velocity = {0, 0, 3};
    manager_->SetMode(Modes::Type::Fly, c.fast);
    EXPECT_TRUE(manager_->InTransition());
    EXPECT_EQ(manager_->FastTranslation, c.fast);
    const float seconds = SecondsToFinish();
    EXPECT_GE(seconds, c.low) << c.fast;
    EXPECT_LE(seconds, c.high) << c.fast;
    EXPECT_FALSE(manager_->InTransition());
    // Compared with where the mode is now, not where it was at the switch. A blend towards the old
    // position would miss by far more than 0.05.
    EXPECT_LT(Vector3::Distance(CameraPos(), modes_[1]->position), 0.05f) << c.fast;
    EXPECT_NEAR(camera_->transform()->EulerAngles().y, 90, 0.2f) << c.fast;
  }
}

TEST_F(CameraManagerTest, SwitchingToTheActiveModeChangesNothing) {
  Build({Modes::Type::ThirdPerson, Modes::Type::Fly});
  manager_->SetMode(Modes::Type::Fly, true);
  SecondsToFinish();
  journal_.clear();
  // Asks for the slow blend on purpose. FastTranslation staying true shows that the call returns
  // the active mode without taking over its other argument.
  EXPECT_EQ(manager_->SetMode(modes_[1], false), modes_[1]);
  EXPECT_TRUE(manager_->FastTranslation);
  EXPECT_FALSE(manager_->InTransition());
  EXPECT_TRUE(journal_.empty());
}

TEST_F(CameraManagerTest, ASwitchMidBlendStartsFromTheBlendedPose) {
  Build({Modes::Type::ThirdPerson, Modes::Type::Fly, Modes::Type::Dead});
  tw().Frames(1);
  modes_[2]->position = {0, 0, 0};  // the third mode's pose is where the first one was
  modes_[2]->yaw = 0;
  manager_->SetMode(Modes::Type::Fly);
  tw().Seconds(0.3f);
  const Vector3 blended = CameraPos();
  // Makes sure the blend is really under way: the two modes stand at x = 0 and x = 10, so a camera
  // near either end would prove nothing.
  ASSERT_GT(blended.x, 1);
  ASSERT_LT(blended.x, 9);
  journal_.clear();
  manager_->SetMode(Modes::Type::Dead);
  // The mode being left is told before the new one receives its hooks.
  EXPECT_EQ(journal_.front(), "Mode1:OnDeactivate");
  tw().Frames(1);
  // A restart from the first snapshot would put the camera on the third mode's pose at once.
  EXPECT_GT(CameraPos().x, blended.x * 0.8f);
}

TEST_F(CameraManagerTest, AFrameWithoutTimeHoldsThePose) {
  Build({Modes::Type::ThirdPerson, Modes::Type::Fly});
  tw().Frames(1);
  manager_->SetMode(Modes::Type::Fly);
  tw().Frames(5);
  const Vector3 held = CameraPos();
  Time::SetTimeScale(0);
  // Thirty frames would be half a second at normal speed, so a blend that counted frames instead
  // of elapsed time would visibly move on here.
  tw().Frames(30);
  EXPECT_EQ(CameraPos(), held);
  EXPECT_TRUE(manager_->InTransition());
  Time::SetTimeScale(1);
  tw().Frames(1);
  EXPECT_NE(CameraPos(), held);
}

TEST_F(CameraManagerTest, WithoutAnActiveModeNothingRunsNotEvenTheInputRefresh) {
  Build({Modes::Type::ThirdPerson});
  tw().Frames(3);
  EXPECT_EQ(preset_->updates, 3);
  // A null mode is a valid request: it leaves the manager without an active mode, and the refresh
  // count then stands still at 3.
  EXPECT_EQ(manager_->SetMode(static_cast<CameraMode*>(nullptr)), nullptr);
  tw().Frames(3);
  EXPECT_EQ(preset_->updates, 3);
  // Gets a mode running again, which the count going from 3 to 4 on the next frame confirms.
  manager_->ResetCameraMode();
  tw().Frames(1);
  EXPECT_EQ(preset_->updates, 4);
}

TEST_F(CameraManagerTest, AnUnknownKindIsAnErrorThatLeavesTheActiveMode) {
  Build({Modes::Type::ThirdPerson});
  try {
    manager_->SetMode(Modes::Type::Fly);
    // FAIL returns from the test, so the checks below do not run after a switch that wrongly
    // succeeded.
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Camera Manager not contains moode for 'Fly' mode type.");
  }
  // The failed look-up must come before any change of state, or the camera would be left without
  // its mode.
  EXPECT_EQ(manager_->GetCurrentCameraMode(), modes_[0]);
  EXPECT_THROW(manager_->SetDefaultConfiguration(Modes::Type::Dead, "Aim"), std::runtime_error);
  manager_->SetDefaultConfiguration(Modes::Type::ThirdPerson, "Aim");
  EXPECT_EQ(modes_[0]->DefaultConfiguration, "Aim");
}

TEST_F(CameraManagerTest, ADuplicateKindStopsTheRegistrationOfTheRest) {
  LogCapture log;
  Build({Modes::Type::ThirdPerson, Modes::Type::ThirdPerson, Modes::Type::Dead});
  // The first mode is kept, the second has the same kind and ends the loop, and the third is never
  // reached. The duplicate is logged, not thrown, while waking.
  EXPECT_EQ(manager_->RegisteredModes().size(), 1u);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_THROW(manager_->GetCameraModeByType(Modes::Type::Dead), std::runtime_error);
}

TEST_F(CameraManagerTest, AMissingTargetIsReplacedByADummyWithAWarning) {
  // Has to exist before Build, because the warning is issued while the manager wakes.
  LogCapture log;
  Build({Modes::Type::ThirdPerson}, 0, false);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Empty CameraTarget! Creating dummy one..."));
  ASSERT_TRUE(manager_->CameraTarget);
  EXPECT_EQ(manager_->CameraTarget->gameObject()->Name(), "DummyTarget");
  Transform* hero = GameObject::Create("Hero")->transform();
  manager_->SetCameraTarget(hero);
  // The manager passes a new target on to the active mode at once; no frame runs in between.
  EXPECT_EQ(modes_[0]->Target.Get(), hero);
}

TEST_F(CameraManagerTest, APointCountsAsSeenUntilItsSmallBoxLeavesTheView) {
  Build({Modes::Type::ThirdPerson});
  tw().Frames(1);
  camera_->SetFarClipPlane(100);
  const Vector3 eye = CameraPos();
  EXPECT_TRUE(manager_->IsInCameraFrustrum(eye + Vector3{0, 0, 50}));
  // The point is past the far plane at 100, but a box around it still reaches back over the plane.
  // Passing at 100.04 and failing at 100.06 puts the box's half size between 0.04 and 0.06.
  EXPECT_TRUE(manager_->IsInCameraFrustrum(eye + Vector3{0, 0, 100.04f}));
  EXPECT_FALSE(manager_->IsInCameraFrustrum(eye + Vector3{0, 0, 100.06f}));
  EXPECT_FALSE(manager_->IsInCameraFrustrum(eye + Vector3{0, 0, -5}));
}

TEST(CameraInstance, CreateInstanceFindsAnExistingComponentWhateverTheName) {
  TestWorld tw;
  auto* first = CameraInstance::CreateInstance<CountingPreset>("Presets");
  EXPECT_EQ(first->gameObject()->Name(), "Presets");
  EXPECT_EQ(first->transform()->Parent(), CameraInstance::GetCameraRoot()->transform());
  // The look-up goes by component type. The name counts only when an object has to be created, and
  // the single child below shows that no second one was.
  EXPECT_EQ(CameraInstance::CreateInstance<CountingPreset>("AnotherName"), first);
  EXPECT_EQ(CameraInstance::GetCameraRoot()->transform()->ChildCount(), 1);
}

}  // namespace
