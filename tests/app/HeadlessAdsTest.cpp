/*
 * Runs the game headless inside the test process and checks two things: the simulated ads that the
 * demo input brings about, read from the captured log, and a wall clock that advances with the
 * simulated frames. ClockWatch carries its readings out of the run in static members, as the test
 * holds no pointer to the component.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "content/scenes/Scenes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/device/WallClock.h"
#include "engine/platform/HeadlessRunner.h"
#include "tests/support/InputScripts.h"

using namespace Engine;

namespace {

std::string DemoScript() { return TestSupport::InputScriptText("demo"); }

// Notes the wall clock at its first and last frame.
class ClockWatch : public Component {
 public:
  static inline WallClock::TimePoint first, last;
  static inline bool seen = false;
  void Update() override {
    if (!seen) first = WallClock::Now();
    seen = true;
    last = WallClock::Now();
  }
};

}  // namespace

TEST(HeadlessAds, TheDemoShowsAndClosesTheMenusInterstitialAndTheHealthRewardPays) {
  LogCapture log(LogLevel::Info);
  HeadlessOptions o;
  o.seconds = 30;
  o.seed = 7;
  o.startScene = Content::kSplashScene;
  // Starting from an empty store makes this a first launch, which the app-open check at the end
  // relies on.
  o.inMemoryStore = true;
  std::string error;
  auto parsed = InputScript::Parse(DemoScript(), error);
  ASSERT_TRUE(parsed) << error;
  o.input = std::make_shared<InputScript>(std::move(*parsed));
  RunSummary s = HeadlessRunner::Run(o, [](World& w) { Content::Install(w); });
  EXPECT_EQ(s.activeScene, "Game");
  // Each line is searched for on its own, so their order in the log is not checked.
  for (const char* line :
       {"Ad simulation: show Banner at \"Banner\"", "Ad simulation: show Interstitial at \"inter_ad_play_Btn\" (5 s)",
        "Ad simulation: close Interstitial at \"inter_ad_play_Btn\"",
        "Ad simulation: show Rewarded at \"Player_Health_Refill_Rewarded\" (5 s)",
        "Ad simulation: reward granted at \"Player_Health_Refill_Rewarded\"",
        "Ad simulation: close Rewarded at \"Player_Health_Refill_Rewarded\"", "-------- Gave Reward --------",
        "Player health refilled", "DravelAnalytics EVENT: Player_Health_Refill_Rewarded"})
    EXPECT_TRUE(log.Contains(line)) << line;
  EXPECT_FALSE(log.Contains("Ad simulation: show App open")) << "a first launch shows no app-open ad";
  Log::SetConsoleLevel(LogLevel::Info);
}

TEST(HeadlessAds, AHeadlessRunsWallClockMovesWithItsFrames) {
  LogCapture quiet(LogLevel::Warning);
  HeadlessOptions o;
  o.seconds = 2;
  o.inMemoryStore = true;
  o.startScene = "Watch";
  // The statics outlive a run: without this reset, a repeat in the same process would keep the old
  // first reading.
  ClockWatch::seen = false;
  const auto before = WallClock::Now();
  HeadlessRunner::Run(o, [](World& w) {
    w.RegisterScene("Watch", 0, [](Scene&) { GameObject::Create("Watch")->AddComponent<ClockWatch>(); });
  });
  ASSERT_TRUE(ClockWatch::seen);
  // Both readings are taken inside Update, so the span is one frame short: 2 s at 60 frames a
  // second is 120 frames but 119 steps, about 1.983 s.
  const double ran = std::chrono::duration<double>(ClockWatch::last - ClockWatch::first).count();
  EXPECT_NEAR(ran, 2.0 - 1.0 / 60, 1e-3) << "the frames' time, however fast they ran";
  EXPECT_GE(WallClock::Now(), before) << "the real clock is back after the run";
}
