/*
 * Checks when the game's ad controller shows, refuses, pays for and reloads ads while simulated
 * networks answer it. A fixture test usually sets its script, builds the ads object, lets it
 * start, asks through front or controller, and then judges by the open placement, the load counts
 * and the log. Time should pass through Run, Frame or WatchToTheEnd, since these move the wall
 * clock together with the frames. Capping, Rewarded, Retries and Start are aliases of one fixture
 * and only group the test names. The last test needs no world and works on stored preferences
 * alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Log.h"
#include "tests/game/ads/AdsFixture.h"

namespace AdsTest {

namespace {

// A capped show and an unready ad look the same from outside, as nothing opens. The exact log line
// tells them apart, so these texts must match the controller's.
constexpr const char* kCapped = "--------Not Showing Inter Due To Time Capping.--------";
constexpr const char* kAppOpenCapped = "----- Not Showing App Open Ad due to Time Capping. ------";

}  // namespace

using Capping = AdsFixture;

TEST_F(Capping, TheFirstInterstitialPassesAndOneWithinTheDelayOfAFullScreenCloseIsRefused) {
  BuildAds();
  Started();
  // No full-screen ad has closed yet, so there is no time to count the delay from and the show
  // passes.
  front->ShowInterstatialAd("first");
  EXPECT_EQ(OpenPlacement(), "first");
  EXPECT_FALSE(tw.log().Contains(kCapped));
  WatchToTheEnd();
  ASSERT_FALSE(FullScreenOpen());

  // After an interstitial, a rewarded and an app-open close alike.
  struct Close {
    const char* what;
    std::function<void()> show;
  } closes[] = {
      {"interstitial", [&] { front->ShowInterstatialAd("again"); }},
      {"rewarded", [&] { front->ShowRewardedVideo("video", [] {}); }},
      {"app-open",
       [&] {
         // The flag is normally cleared by the resume that ends an ad, as the next test shows. No
         // resume is raised here, so it is cleared by hand.
         AdConstants::IsAdWasShowing = false;
         controller->ShowMaxAppOpen("AppOpenOnResume");
       }},
  };
  for (const auto& c : closes) {
    // The delay is 10 seconds in the fixture, so 10.5 let the next ad of the list open whatever
    // closed before it.
    Run(DravelRemoteConfig::adDelayTime_sdk + 0.5f);
    c.show();
    ASSERT_TRUE(FullScreenOpen()) << c.what;
    WatchToTheEnd();
    // Drops the capping line of the previous round, which would otherwise satisfy the check below.
    tw.log().Clear();
    // The ad closed after about 1 of the 1.5 seconds watched, so about 0.5 have passed. With these
    // 8 the request comes at about 8.5 of 10 and is refused.
    Run(DravelRemoteConfig::adDelayTime_sdk - 2.0f);
    front->ShowInterstatialAd("too soon");
    EXPECT_TRUE(tw.log().Contains(kCapped)) << "after the " << c.what;
    EXPECT_FALSE(FullScreenOpen()) << c.what;
  }
  // About 8.5 + 2.5 = 11 seconds since the last close, so the show passes. It also proves that a
  // refused request does not start the delay again.
  Run(2.5f);
  front->ShowInterstatialAd("later");
  EXPECT_EQ(OpenPlacement(), "later");
}

TEST_F(Capping, TheResumeAfterAFullScreenAdShowsNoneAndAppOpensAreCappedButNotByARewardedClose) {
  BuildAds();
  Started();
  // The resume that ends an interstitial shows nothing; the next one within the delay is capped.
  front->ShowInterstatialAd("inter");
  WatchToTheEnd();
  // ApplicationPause(false) is the resume. This first one only uses up IsAdWasShowing, so the
  // second is the one that reaches the capping check.
  tw.world().ApplicationPause(false);
  EXPECT_FALSE(FullScreenOpen());
  EXPECT_FALSE(AdConstants::IsAdWasShowing);
  tw.world().ApplicationPause(false);
  EXPECT_TRUE(tw.log().Contains(kAppOpenCapped));
  EXPECT_FALSE(FullScreenOpen());
  Run(DravelRemoteConfig::adDelayTime_sdk + 0.5f);
  tw.world().ApplicationPause(false);
  EXPECT_EQ(OpenPlacement(), "AppOpenOnResume");
  WatchToTheEnd();
  // Waits out the capping started by the app-open ad itself, so that what follows depends on the
  // rewarded close alone.
  Run(DravelRemoteConfig::adDelayTime_sdk + 0.5f);

  // A rewarded close: its own resume shows nothing, but it starts no app-open capping.
  front->ShowRewardedVideo("video", [] {});
  ASSERT_TRUE(FullScreenOpen());
  WatchToTheEnd();
  tw.log().Clear();
  tw.world().ApplicationPause(false);
  EXPECT_FALSE(FullScreenOpen());
  Run(0.5f);
  // Only about a second after the rewarded close, far inside the 10-second delay, the app-open ad
  // still opens. Interstitials are capped by the same close, so the two formats do not follow the
  // same rule.
  tw.world().ApplicationPause(false);
  EXPECT_FALSE(tw.log().Contains(kAppOpenCapped));
  EXPECT_EQ(OpenPlacement(), "AppOpenOnResume");
}

using Rewarded = AdsFixture;

TEST_F(Rewarded, GrantedThenHiddenPaysOnce) {
  BuildAds();
  Started();
  int paid = 0;
  front->ShowRewardedVideo("video", [&] { ++paid; });
  // Showing pays nothing yet. The payment comes while the ad is watched to its end.
  EXPECT_EQ(paid, 0);
  WatchToTheEnd();
  EXPECT_EQ(paid, 1);
  EXPECT_TRUE(tw.log().Contains("-------- Rewarded ad received reward --------"));
  EXPECT_TRUE(tw.log().Contains("-------- Gave Reward --------"));
  // A second close report (or any later frame) pays nothing more.
  Vendor::MediationSdk::Rewarded().hidden.Invoke("rewarded", {});
  Run(3);
  EXPECT_EQ(paid, 1);
}

TEST_F(Rewarded, HiddenUngrantedCallsTheCancelHookAndPaysNothing) {
  auto script = QuickScript();
  // The script is set before the ads object is built, because the controller begins to load while
  // it starts.
  script.For(AdFormat::Rewarded).rewardGranted = false;
  Sim().SetScript(script);
  BuildAds();
  Started();
  int paid = 0, cancelled = 0;
  // The hook is static and its callback refers to a local of this test. The fixture clears the
  // hooks when it is destroyed, so no later test can call it.
  AdController::cancelRewardedAdMethod.Add([&] { ++cancelled; });
  front->ShowRewardedVideo("video", [&] { ++paid; });
  WatchToTheEnd();
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(cancelled, 1);
  EXPECT_TRUE(tw.log().Contains("-------- Reward Skipped --------"));
}

TEST_F(Rewarded, ADisplayFailureAlertsPaysNothingAndReloads) {
  auto script = QuickScript();
  // The load still succeeds and only the show fails, so this reaches the display-failure path and
  // not the unready one.
  script.For(AdFormat::Rewarded).displayError = -1;
  Sim().SetScript(script);
  BuildAds();
  Started();
  // Taken after the start, so the one extra load counted below can only be the reload after the
  // failure.
  const int loads = Loads("rewarded");
  int paid = 0, noAd = 0;
  AdController::noRewardedVideoMethod.Add([&] { ++noAd; });
  front->ShowRewardedVideo("video", [&] { ++paid; });
  // Half a second is shorter than the 2-second first retry wait, so the reload must come without
  // that wait.
  Run(0.5f);
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(noAd, 1);
  EXPECT_TRUE(tw.log().Contains("-------- Rewarded ad failed to display with error code: -1 --------"));
  EXPECT_TRUE(tw.log().Contains("Ad simulation: alert \"Try Later\": \"Ad is Not Available right now.\" [Ok]"));
  EXPECT_EQ(Loads("rewarded"), loads + 1);
  WatchToTheEnd();
  EXPECT_EQ(paid, 0);
}

TEST_F(Rewarded, AnUnreadyAdAlertsAndTheCallerIsNeverPaid) {
  auto script = QuickScript();
  script.For(AdFormat::Rewarded).outcomes = {204};
  Sim().SetScript(script);
  BuildAds();
  Started();
  EXPECT_FALSE(controller->IsRewardedAdAvailable());
  int paid = 0;
  front->ShowRewardedVideo("video", [&] { ++paid; });
  EXPECT_TRUE(tw.log().Contains("-------- Rewarded Ad is not ready yet --------"));
  // Unlike the payment, the alert is already listed when the show call returns.
  EXPECT_EQ(Sim().Alerts().size(), 1u);
  Run(5);
  EXPECT_EQ(paid, 0);
}

using Retries = AdsFixture;

TEST_F(Retries, FailedLoadsWaitTwoToSixtyFourSecondsAndALoadResetsTheCount) {
  auto script = QuickScript();
  script.For(AdFormat::Interstitial).outcomes = {204};
  Sim().SetScript(script);
  BuildAds();
  std::vector<double> starts;
  double t = 0;
  int seen = 0;
  // Seven waits add up to 2+4+8+16+32+64+64 = 190 seconds. The limit of 400 ends the loop if the
  // retries stop.
  while (starts.size() < 8 && t < 400) {
    // Coarser frames than usual keep the long run short. The 0.2-second tolerance below is four of
    // these frames.
    Frame(0.05f);
    t += 0.05;
    if (Loads("inter") > seen) {
      seen = Loads("inter");
      starts.push_back(t);
    }
  }
  ASSERT_EQ(starts.size(), 8u);
  // The wait is 2 to the power of the attempt, with the attempt held at 6: the third failure gives
  // 8, the sixth and seventh both give 64.
  const double expected[] = {2, 4, 8, 16, 32, 64, 64};
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(starts[i + 1] - starts[i], expected[i], 0.2) << "after failure " << i + 1;
  // The eighth load has only just begun, so seven failures are counted. The counter goes past 6
  // although the wait no longer grows.
  EXPECT_EQ(controller->interstitialRetryAttempt, 7);
  script.For(AdFormat::Interstitial).outcomes = {0};
  Sim().SetScript(script);
  // If the load already under way still fails, the next one follows after 64 seconds, so 65 cover
  // both cases.
  Run(65, 0.05f);
  EXPECT_TRUE(controller->IsInterstitialAdAvailable());
  EXPECT_EQ(controller->interstitialRetryAttempt, 0);
  for (int n : {1, 2, 3, 6, 7, 20}) EXPECT_EQ(AdController::RetryDelay(n), std::pow(2.0f, std::min(6, n))) << n;
}

TEST_F(Retries, TheMrecCountsItsFailuresAndNeverReloads) {
  auto script = QuickScript();
  script.For(AdFormat::MRec).outcomes = {204};
  Sim().SetScript(script);
  BuildAds();
  // Longer than the longest wait of 64 seconds, so a retry at any step of the backoff would have
  // shown up.
  Run(100, 0.1f);
  EXPECT_EQ(controller->mRecRetryAttempt, 1);
  EXPECT_EQ(Loads("mrec"), 1);
}

TEST_F(Retries, EachBannerUnitHandlesItsOwnCallbacksOnceAndReloadsOnlyItself) {
  auto script = QuickScript();
  // Each unit walks through the outcomes by itself: its first load fails, its second is filled.
  script.For(AdFormat::Banner).outcomes = {204, 0};
  Sim().SetScript(script);
  BuildAds();
  // Set after the build but before the first frame, on which the controller is started, so both
  // units are created.
  controller->secondBannerId = "banner-top";
  Run(0.5f);
  // Each unit failed once: one step of its own counter, and one reload of itself after 2 s.
  EXPECT_EQ(controller->bannerRetryAttempt, 1);
  EXPECT_EQ(controller->secondBannerRetryAttempt, 1);
  Run(2);
  EXPECT_EQ(Loads("banner"), 2);
  EXPECT_EQ(Loads("banner-top"), 2);
  Run(10);
  EXPECT_EQ(Loads("banner"), 2);
  EXPECT_EQ(Loads("banner-top"), 2);
  EXPECT_EQ(controller->bannerRetryAttempt, 0);
  EXPECT_EQ(controller->secondBannerRetryAttempt, 0);
  // Both units share the banner format's callbacks. One line per unit and event gives 2; if each
  // handler also took the other unit's events, there would be 4.
  int loadedLines = 0, revenueLines = 0, failedLines = 0;
  for (const auto& e : tw.log().Entries()) {
    loadedLines += e.text == "-------- Banner ad loaded --------";
    revenueLines += e.text == "-------- Banner ad revenue paid --------";
    failedLines += e.text.starts_with("-------- Banner ad failed to load with error code: 204");
  }
  EXPECT_EQ(loadedLines, 2);
  EXPECT_EQ(revenueLines, 2);
  EXPECT_EQ(failedLines, 2);
}

using Start = AdsFixture;

namespace {

// The splash scene (build index 0) with the ads object, and a later scene to leave it for.
void RegisterScenes(World& world, std::function<void()> splash) {
  // The scene is loaded after this function has returned, so the callback keeps its own copy of
  // splash.
  world.RegisterScene("Splash", 0, [splash](Scene&) { splash(); });
  world.RegisterScene("Menu", 1, [](Scene&) {});
}

}  // namespace

TEST_F(Start, TheSplashAppOpenShowsOnlyFromTheSecondLaunchAndOnce) {
  for (int launch = 1; launch <= 2; ++launch) {
    SCOPED_TRACE(launch);
    // Each launch gets a new world, while the preferences belong to the fixture and carry over.
    // That is what makes the second pass a second launch.
    Testing::TestWorld run;
    AdController::ClearHooks();
    // The script goes to the simulation that is current once the new world exists, so it is set
    // again in each pass.
    Vendor::AdSimulation::Current().SetScript(QuickScript());
    RegisterScenes(run.world(), [this] { BuildAds(); });
    SceneManager::LoadScene("Splash");
    std::vector<std::string> shown;
    // 300 frames of 1/60 second are 5 seconds.
    for (int i = 0; i < 300; ++i) {
      Frame();
      // An ad stays open over many frames, so its placement is noted only when it differs from the
      // last one noted.
      if (auto& f = Vendor::AdSimulation::Current().OpenFullScreen();
          f && (shown.empty() || shown.back() != f->placement))
        shown.push_back(f->placement);
    }
    EXPECT_EQ(Prefs::GetInt("GameSession"), launch);
    EXPECT_EQ(Prefs::GetInt("AppOpenSplash"), 1);
    if (launch == 1)
      EXPECT_TRUE(shown.empty());
    else
      EXPECT_EQ(shown, std::vector<std::string>{"AppOpenFirstTime"}) << "once, though it loaded again at the splash";
  }
}

TEST_F(Start, AdsKeyZeroStopsEverythingButRewardedAds) {
  // Stored before the ads object is made, so the controller finds it from its first moment.
  Prefs::SetInt("ADS_KEY", 0);
  BuildAds();
  Started();
  EXPECT_TRUE(controller->isSdkInitialized);
  // The simulation does not even know these units, so nothing was loaded or created for them, not
  // merely left unshown.
  for (const char* unit : {"banner", "inter", "open"}) EXPECT_EQ(Sim().FindUnit(unit), nullptr) << unit;
  front->ShowBannerAD();
  front->ShowMRecAD("");
  front->ShowInterstatialAd("x");
  controller->ShowMaxAppOpen("AppOpenOnResume");
  Run(0.5f);
  EXPECT_FALSE(FullScreenOpen());
  // The MREC is made with its unit id alone, but never shown.
  for (const auto& [id, unit] : Sim().Units()) EXPECT_FALSE(unit.shown) << id;
  int paid = 0;
  front->ShowRewardedVideo("video", [&] { ++paid; });
  WatchToTheEnd();
  EXPECT_EQ(paid, 1);
}

TEST_F(Start, TheWakingSetsTheLogFilterCountsTheLaunchAndConsents) {
  BuildAds();
  // No frame has run yet: the log level, the launch count and the consent are set while the
  // component is being added.
  EXPECT_EQ(Log::ConsoleLevel(), LogLevel::Warning);
  EXPECT_TRUE(tw.log().Contains(LogLevel::Info, "Device ID for the ads: "))
      << "the sinks keep the lines the console leaves out";
  EXPECT_EQ(Prefs::GetInt("GameSession"), 1);
  EXPECT_EQ(Sim().Consent(), std::optional<bool>(true));
  EXPECT_EQ(Sim().DoNotSell(), std::optional<bool>(false));
  Started();
  EXPECT_EQ(Sim().ExtraParameter("disable_all_logs"), "true");
  EXPECT_EQ(Sim().ExtraParameter("pisw"), "true");
  // Adding a second controller leaves the instance with the first. After a few frames the Ref
  // reads false because its target is destroyed.
  EXPECT_TRUE(Sim().DebuggerShown()) << "Test status";
  // A second controller goes, before it counts a launch.
  Ref<AdController> second = GameObject::Create("Ads2")->AddComponent<AdController>();
  EXPECT_EQ(AdController::instance(), controller);
  Run(0.1f);
  EXPECT_FALSE(second);
  EXPECT_EQ(Prefs::GetInt("GameSession"), 1);
}

TEST_F(Start, EmptyIdsSwitchTheirFormatsOffAndNoIdIsLogged) {
  AdsIds ids;
  // The ids share a marker that the log would not hold otherwise, so one search over all lines
  // finds any id that was written out.
  ids.SDKKey = "S3CR3T-key";
  ids.BannerAdUnitId = "S3CR3T-banner";
  ids.RewardedAdUnitId = "S3CR3T-rewarded";
  ids.AppOpenAdUnitId_MAX = "S3CR3T-open";
  BuildAds(true, ids);
  Started();
  EXPECT_TRUE(controller->isSdkInitialized);
  EXPECT_FALSE(controller->IsInterstitialReadyToLoad());
  EXPECT_FALSE(controller->IsMRecBannerAdReadToLoad());
  EXPECT_NE(Sim().FindUnit("S3CR3T-banner"), nullptr);
  front->ShowInterstatialAd("x");
  front->ShowMRecAD("");
  front->ShowBannerAD();
  front->ShowRewardedVideo("video", [] {});
  WatchToTheEnd();
  // Proves that a rewarded ad ran through to its close, so the search below covers the lines of a
  // whole show.
  EXPECT_TRUE(tw.log().Contains("Ad simulation: close Rewarded at \"video\""));
  for (const auto& e : tw.log().Entries()) EXPECT_EQ(e.text.find("S3CR3T"), std::string::npos) << e.text;
}

}  // namespace AdsTest

namespace {

// The launch count is read back from the store, which may hold any int: counting never overflows.
TEST(AdControllerSessions, TheLaunchCountGoesUpFromWhatIsStoredAndStopsAtTheTop) {
  Engine::ScopedPrefs prefs;
  // At the top value adding one would overflow a signed int, so the count stays there. Negative
  // values are counted up as they are: -5 becomes -4, not 0 or 1.
  const struct {
    int stored;
    int counted;
  } cases[] = {{0, 1},
               {41, 42},
               {-5, -4},
               {std::numeric_limits<int>::max() - 1, std::numeric_limits<int>::max()},
               {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}};
  for (const auto& c : cases) {
    Engine::Prefs::SetInt("GameSession", c.stored);
    Game::Ads::AdController::CountGameSession();
    EXPECT_EQ(Engine::Prefs::GetInt("GameSession"), c.counted) << c.stored;
  }
}

}  // namespace
