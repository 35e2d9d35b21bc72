#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/characters/player/PlayerMoveStates.h"
#include "game/characters/player/PlayerStamina.h"
#include "game/characters/stats/CharacterStat.h"
#include "game/characters/stats/CharacterStatDisplay.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using namespace Game::Character;
using Engine::Testing::TestWorld;
using MS = PlayerMoveState;

namespace {

class CountingDisplay : public Stats::CharacterStatDisplay {
 public:
  std::vector<float> changes;
  void UpdateDisplayValue() override {}
  void OnChanged(float amount) override { changes.push_back(amount); }
};

constexpr float kDt = 0.02f;

// A case's name as a test name.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
  std::string n = param.param.name;
  for (char& ch : n)
    if (ch == ' ') ch = '_';
  return n;
}

// One stamina step of the table.
struct StaminaCase {
  const char* name;
  float current;
  float refillDelay;
  bool sprint, jump, swimming, flying;
  float forwardAmount;
  // Expected.
  float current_after;
  bool sprint_after;
  float refillDelay_after;
  bool display_told;
};

class StaminaTest : public ::testing::TestWithParam<StaminaCase> {
 protected:
  StaminaTest() { Time::SetFixedDeltaTime(kDt); }
  TestWorld tw_;
};

TEST_P(StaminaTest, OneStep) {
  const StaminaCase& c = GetParam();
  auto* display = GameObject::Create("StaminaBar")->AddComponent<CountingDisplay>();
  Stats::CharacterStat stamina;
  stamina.Max = 100;
  stamina.Current = c.current;
  stamina.RegenPerSecond = 10;  // 0.2 a step
  stamina.StatDisplay = display;
  PlayerStamina rules;
  rules.StaminaPerSprint = 2;
  rules.StaminaPerFlySprint = 5;
  rules.StaminaPerSwim = 1;
  rules.StaminaRefillDelay = c.refillDelay;
  PlayerInputs inputs;
  inputs.sprint = c.sprint;
  inputs.jump = c.jump;
  inputs.moveInput = {0.3f, 0.2f};
  rules.ProceedStamina(stamina, inputs, {c.flying, c.swimming, c.forwardAmount, kDt});
  EXPECT_NEAR(stamina.Current, c.current_after, 1e-4f) << c.name;
  EXPECT_EQ(inputs.sprint, c.sprint_after) << c.name;
  EXPECT_NEAR(rules.StaminaRefillDelay, c.refillDelay_after, 1e-5f) << c.name;
  // A sprint that goes through runs flat out forwards; the stick's side part stays.
  EXPECT_FLOAT_EQ(inputs.moveInput.y, c.sprint_after ? 1.0f : 0.2f) << c.name;
  EXPECT_FLOAT_EQ(inputs.moveInput.x, 0.3f) << c.name;
  if (c.display_told) {
    ASSERT_EQ(display->changes.size(), 1u) << c.name;
    EXPECT_FLOAT_EQ(display->changes[0], c.flying ? 5.0f : 2.0f) << c.name;
  } else {
    EXPECT_TRUE(display->changes.empty()) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StaminaTest,
    ::testing::Values(
        // Idle after the delay: one regeneration step.
        StaminaCase{"regenerates", 50, 0, false, false, false, false, 0, 50.2f, false, -kDt, false},
        // Within 1.5 s of a sprint step or jump: nothing.
        StaminaCase{"within delay", 50, 1.0f, false, false, false, false, 0, 50, false, 1.0f - kDt, false},
        StaminaCase{"delay just over", 50, kDt, false, false, false, false, 0, 50.2f, false, 0, false},
        // Jump held, running forward, swimming: no regeneration.
        StaminaCase{"jump held", 50, 0, false, true, false, false, 0, 50, false, -kDt, false},
        StaminaCase{"running forward", 50, 0, false, false, false, false, 0.5f, 50, false, -kDt, false},
        StaminaCase{"walking", 50, 0, false, false, false, false, 0.49f, 50.2f, false, -kDt, false},
        StaminaCase{"swimming drains", 50, 0, false, false, true, false, 0, 50 - 1 * kDt, false, -kDt, false},
        // Sprinting forward pays cost × step and restarts the delay.
        StaminaCase{"sprint pays", 50, 0, true, false, false, false, 1, 50 - 2 * kDt, true, 1.5f, false},
        StaminaCase{"fly sprint pays", 50, 0, true, false, false, true, 1, 50 - 5 * kDt, true, 1.5f, false},
        // Sprint held standing: no cost, no delay, but still forced forward.
        StaminaCase{"sprint standing", 50, 0, true, false, false, false, 0, 50, true, -kDt, false},
        // Short of the cost: refused for the step, the display told the cost.
        StaminaCase{"sprint refused", 1.5f, 0, true, false, false, false, 1, 1.5f, false, -kDt, true},
        StaminaCase{"fly sprint refused", 4.9f, 0, true, false, false, true, 1, 4.9f, false, -kDt, true},
        StaminaCase{"sprint at exactly cost", 2, 0, true, false, false, false, 1, 2 - 2 * kDt, true, 1.5f, false}),
    CaseName<StaminaCase>);

TEST(PlayerStamina, JumpsCostAndLowStaminaIsReported) {
  TestWorld tw;
  Time::SetFixedDeltaTime(kDt);
  Stats::CharacterStat stamina;
  stamina.Max = 100;
  stamina.Current = 21;
  PlayerStamina rules;
  rules.StaminaRefillDelay = 0;
  rules.ChangeStaminaForJump(stamina);
  EXPECT_FLOAT_EQ(stamina.Current, 16);
  EXPECT_FLOAT_EQ(rules.StaminaRefillDelay, 1.5f);
  PlayerInputs inputs;
  auto outcome = rules.ProceedStamina(stamina, inputs, {false, false, 0, kDt});
  EXPECT_FALSE(outcome.low);
  EXPECT_FALSE(outcome.offerHelp);
  stamina.Current = 14.9f;
  outcome = rules.ProceedStamina(stamina, inputs, {false, false, 0, kDt});
  EXPECT_TRUE(outcome.low);
  EXPECT_FALSE(outcome.offerHelp);
  stamina.Current = 4.9f;
  outcome = rules.ProceedStamina(stamina, inputs, {false, false, 0, kDt});
  EXPECT_TRUE(outcome.offerHelp);
  // Swimming at 0 stays at 0: changes clamp.
  stamina.Current = 0.001f;
  rules.ProceedStamina(stamina, inputs, {false, true, 0, kDt});
  EXPECT_FLOAT_EQ(stamina.Current, 0);
}

// One move-state step of the table.
struct MoveCase {
  const char* name;
  MS defBefore;
  bool pending;
  bool sprint, fly, crouch, aiming, onGround;
  MS expected;
};

class MoveStateTable : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveStateTable, Chooses) {
  const MoveCase& c = GetParam();
  PlayerMoveStates states;
  states.defMoveState = c.defBefore;
  states.needToSwitchDefMoveState = c.pending;
  states.state = MS::Crouch == c.expected ? MS::Default : MS::Crouch;
  PlayerInputs in;
  in.sprint = c.sprint;
  in.fly = c.fly;
  in.crouch = c.crouch;
  // No super-flight: the fly input alone never toggles here.
  states.ChooseMoveState(in, {c.aiming, c.onGround, false, false, 10});
  EXPECT_EQ(states.state, c.expected) << c.name;
  EXPECT_EQ(states.defMoveState, c.defBefore) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MoveStateTable,
    ::testing::Values(MoveCase{"sprint on ground", MS::Default, false, true, false, false, false, true, MS::Sprint},
                      MoveCase{"sprint in the air", MS::Default, false, true, false, false, false, false, MS::Default},
                      MoveCase{"sprint in flight", MS::Fly, false, true, false, false, false, false, MS::FlySprint},
                      // Sprint with fly does not sprint: it falls through to aim, crouch or the base.
                      MoveCase{"sprint with fly aims", MS::Default, false, true, true, false, true, true, MS::Aim},
                      MoveCase{"sprint with fly crouches", MS::Default, false, true, true, true, false, true,
                               MS::Crouch},
                      MoveCase{"sprint with fly in flight", MS::Fly, false, true, true, false, false, false, MS::Fly},
                      MoveCase{"aim on foot", MS::Default, false, false, false, true, true, true, MS::Aim},
                      MoveCase{"aim in flight", MS::Fly, false, false, false, false, true, false, MS::FlyAim},
                      MoveCase{"crouch", MS::Default, false, false, false, true, false, true, MS::Crouch},
                      MoveCase{"nothing", MS::Default, false, false, false, false, false, true, MS::Default},
                      MoveCase{"nothing in flight", MS::Fly, false, false, false, false, false, false, MS::Fly},
                      // A pending toggle blocks sprint, aim and crouch for the step and is cleared.
                      MoveCase{"pending blocks sprint", MS::Fly, true, true, false, false, false, true, MS::Fly},
                      MoveCase{"pending blocks aim", MS::Default, true, false, false, false, true, true, MS::Default}),
    CaseName<MoveCase>);

TEST(PlayerMoveStates, TheFlightToggleTakesTwoStepsAndIsSpacedBy03Seconds) {
  PlayerMoveStates s;
  PlayerInputs fly;
  fly.fly = true;
  PlayerInputs none;
  auto query = [](float now) { return MoveStateQuery{false, true, true, true, now}; };
  // The step that sees the input switches the base state only.
  EXPECT_FALSE(s.ChooseMoveState(fly, query(1.0f)));
  EXPECT_EQ(s.defMoveState, MS::Fly);
  EXPECT_EQ(s.state, MS::Default);
  EXPECT_TRUE(s.needToSwitchDefMoveState);
  EXPECT_FLOAT_EQ(s.moveStateSwitchTime, 1.0f);
  // Held within 0.3 s: nothing toggles, but the clock moves on and the state is not written.
  EXPECT_FALSE(s.ChooseMoveState(fly, query(1.3f)));
  EXPECT_EQ(s.defMoveState, MS::Fly);
  EXPECT_EQ(s.state, MS::Default);
  EXPECT_FLOAT_EQ(s.moveStateSwitchTime, 1.3f);
  // Released: the state follows the base state and the pending toggle clears.
  s.ChooseMoveState(none, query(1.32f));
  EXPECT_EQ(s.state, MS::Fly);
  EXPECT_FALSE(s.needToSwitchDefMoveState);
  // More than 0.3 s later the input ends the flight, and says so.
  EXPECT_TRUE(s.ChooseMoveState(fly, query(1.7f)));
  EXPECT_EQ(s.defMoveState, MS::Default);
  EXPECT_EQ(s.state, MS::Fly);
  s.ChooseMoveState(none, query(1.72f));
  EXPECT_EQ(s.state, MS::Default);
  // Without super-flight, or when it may not start, the fly input does nothing.
  s.ChooseMoveState(fly, {false, true, false, true, 5});
  s.ChooseMoveState(fly, {false, true, true, false, 6});
  EXPECT_EQ(s.defMoveState, MS::Default);
  // From a base state that is neither Default nor Fly nothing toggles, yet the clock is taken.
  s.defMoveState = MS::Crouch;
  EXPECT_FALSE(s.ChooseMoveState(fly, query(9)));
  EXPECT_EQ(s.defMoveState, MS::Crouch);
  EXPECT_FLOAT_EQ(s.moveStateSwitchTime, 9);
}

TEST(PlayerMoveStates, ParameterModesSubPanelsAndNearWalls) {
  struct Row {
    MS state;
    bool ranged;
    std::optional<std::string> mode;
  };
  const Row rows[] = {{MS::Default, false, "Default"},
                      {MS::Aim, true, "Aim"},
                      {MS::Aim, false, std::nullopt},
                      {MS::Crouch, false, "Crouch"},
                      {MS::Sprint, false, "Sprint"},
                      {MS::Fly, false, "SuperFly"},
                      {MS::FlySprint, false, "SuperFlySprint"},
                      {MS::FlyAim, true, std::nullopt}};
  for (const Row& r : rows)
    EXPECT_EQ(PlayerMoveStates::ParameterModeOf(r.state, r.ranged), r.mode) << static_cast<int>(r.state);

  EXPECT_EQ(PlayerMoveStates::SubPanelAfter(MS::Default, MS::Fly, true), 1);
  EXPECT_EQ(PlayerMoveStates::SubPanelAfter(MS::Fly, MS::Fly, true), std::nullopt);
  EXPECT_EQ(PlayerMoveStates::SubPanelAfter(MS::Fly, MS::Default, true), 0);
  EXPECT_EQ(PlayerMoveStates::SubPanelAfter(MS::Fly, MS::Default, false), std::nullopt);
  EXPECT_EQ(PlayerMoveStates::SubPanelAfter(MS::Default, MS::Default, true), std::nullopt);
  EXPECT_EQ(PlayerMoveStates::SubPanelAfter(MS::Default, MS::Sprint, true), std::nullopt);

  PlayerMoveStates s;
  EXPECT_EQ(s.NearWallsMode(false), std::nullopt);
  EXPECT_EQ(s.NearWallsMode(true), "SuperFlyNearWalls");
  EXPECT_TRUE(s.nearWalls);
  EXPECT_EQ(s.NearWallsMode(true), std::nullopt);
  s.state = MS::FlySprint;
  EXPECT_EQ(s.NearWallsMode(false), "SuperFlySprint");
  EXPECT_FALSE(s.nearWalls);
  s.NearWallsMode(true);
  s.state = MS::Fly;
  EXPECT_EQ(s.NearWallsMode(false), "SuperFly");
}

}  // namespace
