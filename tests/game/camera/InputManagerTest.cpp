/*
 * Checks the path from virtual axes and buttons through a preset into the manager's table of typed
 * input slots, and the smoothing filters on that path. InputWorld puts a manager and a
 * third-person preset on one object, and each Refresh steps a frame and then has the manager
 * update its slots. A slot carries a value, a Valid flag for whether the last refresh wrote it and
 * an Enabled flag that groups switch. Reads therefore pass a default, which is returned while the
 * slot is not valid.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/VirtualInput.h"
#include "game/camera/CameraInstance.h"
#include "game/camera/input/InputFilter.h"
#include "game/camera/input/InputManager.h"
#include "game/camera/input/ThirdPersonInput.h"
#include "game/foundation/utils/CursorLocking.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using namespace Game::Character::Input;
using Engine::Testing::TestWorld;

namespace {

// A preset that writes nothing, standing in for the demonstration presets.
class IdlePreset : public GameInput {
 public:
  // Open to change, so that the one class can stand for whichever preset kind a test needs.
  InputPreset kind = InputPreset::RTS;
  int updates = 0;
  InputPreset PresetType() const override { return kind; }
  void UpdateInput(std::span<Input>) override { ++updates; }
};

// A manager with the third-person preset, refreshed once per frame as the camera manager does.
struct InputWorld {
  TestWorld tw;
  GameObject* object = nullptr;
  ThirdPersonInput* preset = nullptr;
  InputManager* manager = nullptr;

  explicit InputWorld(bool withPreset = true) {
    tw.world().SuspendActivation();  // as in a scene builder: hooks run once everything is on
    object = GameObject::Create("CameraInput");
    if (withPreset) preset = object->AddComponent<ThirdPersonInput>();
    manager = object->AddComponent<InputManager>();
    tw.world().ResumeActivation();
  }
  VirtualInput& Registry() { return tw.world().GetSystem<VirtualInput>(); }
  // The frame comes first and GameUpdate is called by hand, because no camera manager exists in
  // this world to do it.
  void Refresh(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      tw.Frames(1);
      manager->GameUpdate();
    }
  }
  // The default is a value that none of the tests expects, so a Move slot that was never written
  // cannot pass for a stick at rest.
  Vector2 Move() { return manager->GetInput<Vector2>(InputType::Move, Vector2{-9, -9}); }
};

// Adds up the first n weights 1, c, c * c and so on, the filter's divisor. For c = 0.6 and n = 9
// it is about 2.475; for c = 0.5 it is 1.99609375.
float WeightSum(float c, int n) {
  float sum = 0, w = 1;
  for (int k = 0; k < n; ++k, w *= c) sum += w;
  return sum;
}

}  // namespace

// ---- the table ----------------------------------------------------------------------------------

TEST(InputManager, WakesWithOneEnabledEmptySlotPerTypeAndThePresetOnItsObject) {
  InputWorld w;
  auto slots = w.manager->GetInputArray();
  ASSERT_EQ(slots.size(), 19u);
  for (int i = 0; i < 19; ++i) {
    // The index of a slot equals the number of its type, and the loops over slot numbers in this
    // suite depend on that.
    EXPECT_EQ(slots[static_cast<std::size_t>(i)].Type, static_cast<InputType>(i));
    EXPECT_FALSE(slots[static_cast<std::size_t>(i)].Valid);
    EXPECT_TRUE(slots[static_cast<std::size_t>(i)].Enabled);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(slots[static_cast<std::size_t>(i)].Value));
  }
  EXPECT_EQ(w.manager->GetInputPresetCurrent(), w.preset);
  EXPECT_TRUE(w.preset->ResetInputArray);
  EXPECT_EQ(w.preset->padFilter.WeightCoef(), 0.6f);
  EXPECT_EQ(w.preset->mouseFilter.WeightCoef(), 0.5f);
  EXPECT_EQ(w.preset->padFilter.NumSamples(), 10);
  w.tw.Frames(1);
  EXPECT_TRUE(w.manager->MobileInput);  // set when it starts
  EXPECT_EQ(&InputManager::Instance(), w.manager);
}

TEST(InputManager, GroupsSwitchTheirSlotsOnly) {
  InputWorld w;
  struct Case {
    InputGroup group;
    int first, last;  // slots switched off
  };
  // The None row has a last slot below its first, so no index falls in the range and nothing may
  // be switched off. Slot 18 is in neither CameraMove nor Character and goes off only with All.
  const Case cases[] = {{InputGroup::CameraMove, 0, 5},
                        {InputGroup::Character, 6, 17},
                        {InputGroup::All, 0, 18},
                        {InputGroup::None, 0, -1}};
  for (const auto& c : cases) {
    // Switches everything on again, so that one case does not inherit the slots the previous one
    // turned off.
    w.manager->EnableInputGroup(InputGroup::All, true);
    w.manager->EnableInputGroup(c.group, false);
    for (int i = 0; i < 19; ++i)
      EXPECT_EQ(w.manager->GetInput(static_cast<InputType>(i)).Enabled, !(i >= c.first && i <= c.last))
          << static_cast<int>(c.group) << " slot " << i;
  }
}

TEST(InputManager, ReadingASlotAsAnotherTypeIsAnInvalidCast) {
  InputWorld w;
  // No refresh has run and the slots are still empty, so the error comes from the type that
  // belongs to the slot and not from a stored value. Even a default of the wrong type is refused.
  EXPECT_THROW(w.manager->GetInput<float>(InputType::Move, 0.0f), InvalidCastError);
  EXPECT_THROW(w.manager->GetInput<Vector2>(InputType::Fire, Vector2{}), InvalidCastError);
  EXPECT_THROW(w.manager->GetInput<bool>(InputType::InputLast, false), InvalidCastError);
  // Writing is checked in the same way as reading: Zoom takes a float, not a bool.
  EXPECT_THROW(GameInput::SetInput(w.manager->GetInputArray(), InputType::Zoom, true), InvalidCastError);
  EXPECT_EQ(w.manager->GetInput<float>(InputType::Zoom, 2.5f), 2.5f);
  EXPECT_EQ(w.manager->GetInput<Vector3>(InputType::WaypointPos, Vector3{1, 2, 3}), Vector3(1, 2, 3));
}

// ---- the third-person preset --------------------------------------------------------------------

TEST(ThirdPersonInput, MoveFollowsTheStickThroughThePadFilter) {
  InputWorld w;
  auto h = w.Registry().CreateAxis("Horizontal");
  auto v = w.Registry().CreateAxis("Vertical");
  h->Update(1);
  v->Update(-0.5f);
  // The newest samples carry the stick: after n steps the n largest weights 1, 0.6, 0.36, ... of
  // the nine that count.
  const float total = WeightSum(0.6f, 9);
  for (int step = 1; step <= 12; ++step) {
    w.Refresh();
    // After one step the share is 1 / 2.475, about 0.40, and after two 1.6 / 2.475, about 0.65.
    // From the ninth step on all the weighed samples carry the stick and the share stays at 1.
    const float share = WeightSum(0.6f, std::min(step, 9)) / total;
    EXPECT_NEAR(w.Move().x, share, 1e-5f) << "step " << step;
    EXPECT_NEAR(w.Move().y, -0.5f * share, 1e-5f) << "step " << step;
  }
  EXPECT_NEAR(w.Move().x, 1, 1e-6f);

  // Let go: the stick's axes read zero and Move eases back over the same steps.
  h->Update(0);
  v->Update(0);
  w.Refresh();
  // One zero sample has taken the largest weight, 1 of 2.475, so Move falls from 1 to about 0.60.
  EXPECT_NEAR(w.Move().x, 1 - 1 / total, 1e-5f);
  // Eight more make nine zero samples, which pushes the last trace of the stick out of the weighed
  // ones.
  w.Refresh(8);
  EXPECT_NEAR(w.Move().x, 0, 1e-6f);
}

TEST(ThirdPersonInput, RotateIsWrittenEveryFrameAndStaysValidAtZeroWithNoFingerOnTheLookArea) {
  InputWorld w;
  w.Refresh(3);
  const Input& rotate = w.manager->GetInput(InputType::Rotate);
  EXPECT_TRUE(rotate.Valid);
  EXPECT_EQ(std::get<Vector2>(rotate.Value), Vector2::Zero());
  // Pan, Zoom, Die and WaypointPos are never written by this preset.
  for (InputType t : {InputType::Pan, InputType::Zoom, InputType::Die, InputType::WaypointPos})
    EXPECT_FALSE(w.manager->GetInput(t).Valid) << InputTypeName(t);

  auto look = w.Registry().CreateAxis("Horizontal_R");
  look->Update(0.25f);
  w.Refresh();
  // Unlike Move, a look axis is not eased in: the full 0.25 arrives with the first refresh.
  EXPECT_EQ(w.manager->GetInput<Vector2>(InputType::Rotate, {}), Vector2(0.25f, 0));
}

TEST(ThirdPersonInput, ALockedPointerLooksWithTheMouseAxesWhenTheLookAreaIsStill) {
  InputWorld w;
  auto mx = w.Registry().CreateAxis("Mouse X");
  mx->Update(3);
  w.Refresh();
  // With the pointer free, the mouse axis is ignored although it already reads 3.
  EXPECT_EQ(w.manager->GetInput<Vector2>(InputType::Rotate, {}), Vector2::Zero());
  Game::Character::Utils::CursorLocking::IsLocked = true;
  w.Refresh();
  EXPECT_EQ(w.manager->GetInput<Vector2>(InputType::Rotate, {}), Vector2(3, 0));
  // A look pad that moves wins over the mouse.
  auto look = w.Registry().CreateAxis("Vertical_R");
  look->Update(0.5f);
  w.Refresh();
  // The pad replaces the mouse instead of adding to it: x is 0 although the mouse axis still holds
  // 3.
  EXPECT_EQ(w.manager->GetInput<Vector2>(InputType::Rotate, {}), Vector2(0, 0.5f));
  // The flag is static and would carry over into later tests. EXPECT does not leave the test on a
  // failure, so this line is reached even then.
  Game::Character::Utils::CursorLocking::IsLocked = false;
}

TEST(ThirdPersonInput, ButtonsMapToTheirSlotsAndAButtonLetGoReadsFalse) {
  InputWorld w;
  struct Case {
    const char* button;
    InputType slot;
  };
  const Case cases[] = {
      {"Reset", InputType::Reset},         {"Aim", InputType::Aim},      {"Fire", InputType::Fire},
      {"Crouch", InputType::Crouch},       {"Walk", InputType::Walk},    {"Jump", InputType::Jump},
      {"Sprint", InputType::Sprint},       {"Jab", InputType::MeleeArm}, {"Cross", InputType::MeleeFoot},
      {"ShootRope", InputType::ShootRope}, {"Fly", InputType::Fly},      {"Action", InputType::Action}};
  for (const auto& c : cases) {
    w.Registry().PressButton(c.button);
    w.Refresh();
    // Reads all twelve slots for each pressed button, so a button that also reached a wrong slot
    // is caught. Both loops have to go by reference, because the match is decided by comparing
    // addresses.
    for (const auto& other : cases)
      EXPECT_EQ(w.manager->GetInput<bool>(other.slot, false), &other == &c) << c.button << " -> " << other.button;
    w.Registry().ReleaseButton(c.button);
    w.Refresh();
    // The default is true here, so a slot that was merely left invalid would fail: letting go must
    // write false.
    EXPECT_FALSE(w.manager->GetInput<bool>(c.slot, true)) << c.button;
  }
}

TEST(ThirdPersonInput, ADisabledGroupLeavesItsSlotsInvalidWhateverIsPressed) {
  InputWorld w;
  w.manager->EnableInputGroup(InputGroup::CameraMove, false);
  w.Registry().PressButton("Aim");
  w.Registry().PressButton("Fire");
  w.Refresh();
  EXPECT_FALSE(w.manager->GetInput(InputType::Aim).Valid);
  EXPECT_FALSE(w.manager->GetInput<bool>(InputType::Aim, false));
  EXPECT_FALSE(w.manager->GetInput(InputType::Move).Valid);
  EXPECT_TRUE(w.manager->GetInput<bool>(InputType::Fire, false));
  // The button has been held all along, so enabling the group is enough for Aim to read true at
  // the next refresh.
  w.manager->EnableInputGroup(InputGroup::CameraMove, true);
  w.Refresh();
  EXPECT_TRUE(w.manager->GetInput<bool>(InputType::Aim, false));
}

// ---- presets ------------------------------------------------------------------------------------

TEST(InputManager, APresetNoAttachedComponentHasKeepsTheOldOneRefreshingEveryFrame) {
  InputWorld w;
  auto* rts = w.object->AddComponent<IdlePreset>();
  w.manager->Awake();  // collects the presets again, as at set-up
  w.manager->InputPreset = InputPreset::Orbit;
  w.Refresh(3);
  EXPECT_EQ(w.manager->GetInputPresetCurrent(), w.preset);
  EXPECT_TRUE(w.manager->GetInput(InputType::Rotate).Valid);
  // The attached preset of another kind is not used as a substitute for the missing one.
  EXPECT_EQ(rts->updates, 0);

  // A change of the field to an attached kind takes effect at the next refresh.
  w.manager->InputPreset = InputPreset::RTS;
  w.Refresh();
  EXPECT_EQ(w.manager->GetInputPresetCurrent(), rts);
  EXPECT_EQ(rts->updates, 1);
  EXPECT_FALSE(w.manager->GetInput(InputType::Rotate).Valid);  // reset, and this preset writes nothing
  // Going through the method, a kind that no attached preset has does not even reach the field,
  // which stays at RTS.
  w.manager->SetInputPreset(InputPreset::Custom);
  EXPECT_EQ(w.manager->InputPreset, InputPreset::RTS);
}

TEST(InputManager, AManagerWithoutPresetsRefreshesToNeutralInputsInsteadOfFailing) {
  TestWorld tw;
  // Made on demand under the camera root: no preset is attached to it.
  InputManager& m = InputManager::Instance();
  EXPECT_EQ(m.Name(), "CameraInput");
  EXPECT_EQ(m.transform()->Parent()->Name(), Game::Character::CameraInstance::RootName);
  EXPECT_EQ(m.GetInputPresetCurrent(), nullptr);
  EXPECT_EQ(&InputManager::Instance(), &m);

  // Puts a valid value in by hand, so that the checks below show the refresh clearing it and not
  // just a table that was never filled.
  GameInput::SetInput(m.GetInputArray(), InputType::Jump, true);
  EXPECT_TRUE(m.GetInput<bool>(InputType::Jump, false));
  // A pressed button has no effect without a preset to read it.
  tw.world().GetSystem<VirtualInput>().PressButton("Jump");
  for (int i = 0; i < 3; ++i) {
    tw.Frames(1);
    m.GameUpdate();
  }
  for (const Input& slot : m.GetInputArray()) EXPECT_FALSE(slot.Valid);
  EXPECT_FALSE(m.GetInput<bool>(InputType::Jump, false));
  EXPECT_EQ(m.GetInput<Vector2>(InputType::Move, Vector2::Zero()), Vector2::Zero());
}

// ---- filters ------------------------------------------------------------------------------------

TEST(InputFilter, WeighsTheNewestSamplesAndStoresOneMoreThanItWeighs) {
  struct Case {
    float coef;
    float firstX;   // after one sample of (1, 0)
    int fullAfter;  // samples until it reads exactly (1, 0)
  };
  // With a weight of 1 this is a plain average over nine samples, so the first one counts for 1/9.
  // With 0.5 it already counts for about 0.501.
  const Case cases[] = {{0.5f, 1 / 1.99609375f, 9}, {0.6f, 1 / WeightSum(0.6f, 9), 9}, {1.0f, 1 / 9.0f, 9}};
  for (const auto& c : cases) {
    InputFilter f(10, c.coef);
    f.Reset(Vector2::Zero());
    f.AddSample({1, 0});
    EXPECT_NEAR(f.GetValue().x, c.firstX, 1e-6f) << c.coef;
    // Adds seven samples to the one above. Eight of nine weights are then filled and the value is
    // still below 1; the ninth sample completes it.
    for (int i = 1; i < c.fullAfter - 1; ++i) f.AddSample({1, 0});
    EXPECT_LT(f.GetValue().x, 1) << c.coef;
    f.AddSample({1, 0});
    EXPECT_EQ(f.GetValue(), Vector2(1, 0)) << c.coef;
    ASSERT_EQ(f.GetSamples().size(), 10u);
    // The newest sample is at the front, so the last entry is the oldest, here a zero left from
    // Reset.
    EXPECT_EQ(f.GetSamples().back(), Vector2::Zero());  // stored, not weighed
  }
}

TEST(InputFilter, ResetFillsTheSamplesButLeavesTheValue) {
  PositionFilter f(10, 1);
  f.AddSample({9, 9, 9});
  f.Reset({1, 2, 3});
  // A fresh filter holds zeros, so the one sample of 9 was averaged over nine to 1. Reset has
  // replaced the samples since, but the value is only worked out again by AddSample.
  EXPECT_EQ(f.GetValue(), Vector3(1, 1, 1));
  for (const Vector3& s : f.GetSamples()) EXPECT_EQ(s, Vector3(1, 2, 3));
  f.AddSample({1, 2, 3});
  EXPECT_EQ(f.GetValue(), Vector3(1, 2, 3));
}

TEST(InputFilter, DegenerateSizesAndWeightsStillGiveANumber) {
  // One sample (or fewer) weighs the newest; weights that cancel give the newest too.
  InputFilter one(1, 0.5f);
  one.AddSample({4, 2});
  EXPECT_EQ(one.GetValue(), Vector2(4, 2));
  InputFilter none(0, 0.5f);
  none.AddSample({1, 1});
  EXPECT_EQ(none.GetValue(), Vector2(1, 1));
  // The weights add up to 0 and the weighted samples to 5 - 2 = 3, so a plain division would give
  // infinity. The newest sample is returned instead.
  InputFilter alternating(3, -1);  // weighs 1 and -1
  alternating.AddSample({2, 0});
  alternating.AddSample({5, 0});
  EXPECT_TRUE(std::isfinite(alternating.GetValue().x));
  EXPECT_EQ(alternating.GetValue(), Vector2(5, 0));
}
