#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "game/foundation/timing/SlowUpdateProc.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;
using Game::GlobalComponent::SlowUpdateProc;

namespace {

// Ticks a timer from its fixed step and notes the tick (1-based) of each fire.
struct TimerOwner : Component {
  std::optional<SlowUpdateProc> timer;
  int ticks = 0;
  std::vector<int> fires;
  std::vector<float> deltas;
  std::optional<float> changePeriodTo;  // applied right after the tick of the first fire
  bool fromFrameStep = false;

  void Arm(float period) {
    timer.emplace(
        [this] {
          fires.push_back(ticks);
          deltas.push_back(timer->DeltaTime());
        },
        period);
  }
  void Tick() {
    ++ticks;
    timer->ProceedOnFixedUpdate();
    if (changePeriodTo && fires.size() == 1) {
      timer->SetUpdateTime(*changePeriodTo);
      changePeriodTo.reset();
    }
  }
  void FixedUpdate() override {
    if (!fromFrameStep) Tick();
  }
  void Update() override {
    if (fromFrameStep) Tick();
  }
};

// One fixed step per frame of exactly the step length.
WorldSettings StepsOf(float step) {
  WorldSettings s;
  s.fixedDeltaTime = step;
  s.maximumDeltaTime = step * 2;
  return s;
}

struct FireCase {
  const char* name;
  float period;
  float step;
  int ticks;
  std::optional<float> changeTo;
  std::vector<int> expected;  // ticks of the fires, each within one tick
};

void PrintTo(const FireCase& c, std::ostream* os) { *os << c.name; }

class TimerFires : public ::testing::TestWithParam<FireCase> {};

}  // namespace

TEST_P(TimerFires, AtTheTicksThePeriodGives) {
  const FireCase& c = GetParam();
  TestWorld tw(StepsOf(c.step));
  auto* owner = GameObject::Create("owner")->AddComponent<TimerOwner>();
  owner->Arm(c.period);
  owner->changePeriodTo = c.changeTo;
  tw.Frames(c.ticks, c.step);
  ASSERT_EQ(owner->ticks, c.ticks);
  ASSERT_EQ(owner->fires.size(), c.expected.size()) << ::testing::PrintToString(owner->fires);
  for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(owner->fires[i], c.expected[i], 1) << "fire " << i;
  // At most once per tick.
  for (std::size_t i = 1; i < owner->fires.size(); ++i) EXPECT_LT(owner->fires[i - 1], owner->fires[i]);
}

INSTANTIATE_TEST_SUITE_P(Timer, TimerFires,
                         ::testing::Values(
                             // First tick, then about every 50 ticks of 0.02 s.
                             FireCase{"PeriodOneAtFixedSteps", 1.0f, 0.02f, 160, {}, {1, 51, 101, 151}},
                             FireCase{"SingleLongStepFiresOnce", 1.0f, 5.0f, 1, {}, {1}},
                             FireCase{"PeriodZeroFiresEveryTick", 0.0f, 0.02f, 5, {}, {1, 2, 3, 4, 5}},
                             // The new period applies from the next fire: about 1 s later, then every 3 s.
                             FireCase{"PeriodChangeAfterAFire", 1.0f, 0.02f, 400, 3.0f, {1, 51, 201, 351}}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

TEST(Timer, AnOvershootCarriesSoLaterTicksCatchUpOnePerTick) {
  // One 5 s step against a period of 1: the following ticks fire until the countdown is above zero
  // again, one fire per tick.
  TestWorld tw(StepsOf(5.0f));
  auto* owner = GameObject::Create("owner")->AddComponent<TimerOwner>();
  owner->Arm(1.0f);
  tw.Frames(1, 5.0f);
  EXPECT_EQ(owner->fires, (std::vector<int>{1}));
  Time::SetFixedDeltaTime(0.02f);
  tw.Frames(10, 0.02f);
  EXPECT_EQ(owner->fires, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(Timer, DeltaTimeInTheCallbackIsThePeriodPlusTheOvershoot) {
  TestWorld tw(StepsOf(0.25f));
  auto* owner = GameObject::Create("owner")->AddComponent<TimerOwner>();
  owner->Arm(0.6f);
  tw.Frames(4, 0.25f);  // fires at tick 1 (countdown 0), then at tick 4 (countdown -0.15)
  ASSERT_EQ(owner->fires, (std::vector<int>{1, 4}));
  EXPECT_FLOAT_EQ(owner->deltas[0], 0.6f);
  EXPECT_NEAR(owner->deltas[1], 0.75f, 1e-5f);
}

TEST(Timer, PausedGameTimeAdvancesNoTimer) {
  TestWorld tw(StepsOf(0.02f));
  auto* fixed = GameObject::Create("fixed")->AddComponent<TimerOwner>();
  auto* frame = GameObject::Create("frame")->AddComponent<TimerOwner>();
  frame->fromFrameStep = true;
  fixed->Arm(0.5f);
  frame->Arm(0.5f);
  tw.Frames(2, 0.02f);
  Time::SetTimeScale(0);
  tw.Frames(100, 0.02f);
  EXPECT_EQ(fixed->fires.size(), 1u);
  EXPECT_EQ(frame->fires.size(), 1u);
  EXPECT_EQ(fixed->ticks, 2);    // no fixed steps while paused
  EXPECT_EQ(frame->ticks, 102);  // frame steps go on, with no game time in them
  Time::SetTimeScale(1);
  tw.Frames(30, 0.02f);
  EXPECT_EQ(fixed->fires.size(), 2u);
  EXPECT_EQ(frame->fires.size(), 2u);
}

TEST(Timer, AThrowingCallbackIsCalledAgainOnTheNextTick) {
  TestWorld tw;
  int calls = 0;
  SlowUpdateProc timer(
      [&calls] {
        if (++calls == 1) throw std::runtime_error("first call fails");
      },
      1.0f);
  EXPECT_THROW(timer.ProceedOnFixedUpdate(), std::runtime_error);
  timer.ProceedOnFixedUpdate();
  EXPECT_EQ(calls, 2);
  timer.ProceedOnFixedUpdate();
  EXPECT_EQ(calls, 2);
}
