/*
 * Drives the simulated ad networks through two SDK front ends and checks the callbacks, the
 * objects drawn under AdOverlay and the log lines that result. A test adjusts the script of the
 * current simulation where it needs to, asks for a load, a show or an alert, and then steps
 * frames, because answers come in a later frame and not inside the asking call. Record turns a
 * format's callbacks into strings in seen, so that a whole sequence can be compared with one
 * vector. The unattended flag is static and outlives a test, so the fixture sets it both before
 * and after.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/vendor/AdSimulation.h"
#include "engine/vendor/MediationSdk.h"
#include "engine/vendor/MobileAdsSdk.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using namespace Engine::Vendor;

namespace {

// Every load answers at the next frame, every ad can be closed after one second.
AdScript QuickScript() {
  AdScript s = AdScript::Defaults();
  for (auto& f : s.formats) {
    // Zero still takes frames: the load ends in the first one and its callback comes in the
    // second, which is why tests step two frames before they expect a ready ad.
    f.loadDelay = 0;
    f.countdown = 1;
  }
  return s;
}

struct AdSimulationTest : ::testing::Test {
  // Members are built before this body runs, so the test world already exists when the script is
  // set on the current simulation.
  AdSimulationTest() {
    AdSimulation::SetUnattended(true);
    AdSimulation::Current().SetScript(QuickScript());
  }
  // A fatal assertion can leave a test during its attended pass, with the flag still false.
  // Resetting it here keeps that from reaching the next test.
  ~AdSimulationTest() override { AdSimulation::SetUnattended(true); }
  AdSimulation& Sim() { return AdSimulation::Current(); }
  // Records the callbacks of a format as "event:unit".
  void Record(AdFormat format) {
    // Callbacks belong to a format, not to a unit, so each entry carries the unit id. Calling this
    // twice in a test would add a second set and double the entries.
    AdCallbacks& cb = Sim().Callbacks(format);
    cb.loaded.Add([this](std::string u, AdInfo) { seen.push_back("loaded:" + u); });
    cb.loadFailed.Add(
        [this](std::string u, ErrorInfo e) { seen.push_back("failed:" + u + ":" + std::to_string(e.code)); });
    cb.displayed.Add([this](std::string u, AdInfo) { seen.push_back("displayed:" + u); });
    cb.displayFailed.Add([this](std::string u, ErrorInfo e, AdInfo) {
      seen.push_back("displayFailed:" + u + ":" + std::to_string(e.code));
    });
    // The placement is the last part and may be empty: a view's revenue reads "revenue:m:".
    cb.revenuePaid.Add([this](std::string u, AdInfo i) { seen.push_back("revenue:" + u + ":" + i.placement); });
    cb.receivedReward.Add([this](std::string u, Reward, AdInfo) { seen.push_back("reward:" + u); });
    cb.hidden.Add([this](std::string u, AdInfo) { seen.push_back("hidden:" + u); });
    cb.clicked.Add([this](std::string u, AdInfo) { seen.push_back("clicked:" + u); });
  }
  Testing::TestWorld tw;
  std::vector<std::string> seen;
};

}  // namespace

TEST_F(AdSimulationTest, CallbacksComeAtTheNextFrameInOrderAlsoAtTimeScaleZero) {
  // Ads have to run on unscaled time. With the scale at zero the one-second countdown must still
  // end while GameTime stays at 0.
  Time::SetTimeScale(0);
  int started = 0;
  MediationSdk::OnSdkInitialized().Add([&] { ++started; });
  MediationSdk::InitializeSdk("key");
  EXPECT_EQ(started, 0) << "never inside the asking call";
  tw.Frames(1);
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(MediationSdk::IsInitialized());

  Record(AdFormat::Rewarded);
  MediationSdk::LoadRewardedAd("r");
  EXPECT_TRUE(seen.empty());
  tw.Frames(1);  // the load ends
  EXPECT_TRUE(seen.empty());
  tw.Frames(1);
  EXPECT_EQ(seen, std::vector<std::string>{"loaded:r"});
  MediationSdk::ShowRewardedAd("r", "here");
  EXPECT_EQ(seen.size(), 1u);
  // 1.2 seconds cover the one-second countdown and the frames that deliver the callbacks. Nobody
  // presses close, because the fixture is unattended.
  tw.Seconds(1.2f);
  // The reward comes before hidden. Code that pays when the ad closes depends on this order.
  EXPECT_EQ(seen, (std::vector<std::string>{"loaded:r", "displayed:r", "revenue:r:here", "reward:r", "hidden:r"}));
  EXPECT_EQ(Time::GameTime(), 0) << "game time stood still throughout";
  EXPECT_TRUE(tw.log().Contains("Ad simulation: show Rewarded at \"here\""));
  EXPECT_TRUE(tw.log().Contains("Ad simulation: reward granted at \"here\""));
  EXPECT_TRUE(tw.log().Contains("Ad simulation: close Rewarded at \"here\""));
}

TEST_F(AdSimulationTest, LoadsFollowTheScriptsCycleOfOutcomes) {
  AdScript s = QuickScript();
  // Zero means the load is filled; another number makes it fail with that code. The list starts
  // again at its end.
  s.For(AdFormat::Interstitial).outcomes = {204, 0, -1};
  Sim().SetScript(s);
  Record(AdFormat::Interstitial);
  // Four loads over three outcomes: 204 fails, 0 fills, -1 fails, and the fourth load is back at
  // 204.
  for (int i = 0; i < 4; ++i) {
    MediationSdk::LoadInterstitial("i");
    tw.Frames(2);
    // Only the second load gets here. Its ad is shown and closed before the next load is asked
    // for.
    if (MediationSdk::IsInterstitialReady("i")) {
      MediationSdk::ShowInterstitial("i", "p");
      tw.Seconds(1.2f);
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"failed:i:204", "loaded:i", "displayed:i", "revenue:i:p", "hidden:i",
                                            "failed:i:-1", "failed:i:204"}));
}

TEST_F(AdSimulationTest, TestModeFillsEveryLoadAndLabelsTheAd) {
  AdScript s = QuickScript();
  s.testMode = true;
  // Without test mode this script would fail each load, so a ready ad below proves that test mode
  // overrides it.
  s.For(AdFormat::Interstitial).outcomes = {204};
  Sim().SetScript(s);
  MediationSdk::LoadInterstitial("i");
  tw.Frames(2);
  ASSERT_TRUE(MediationSdk::IsInterstitialReady("i"));
  MediationSdk::ShowInterstitial("i", "p");
  // One frame is enough for the overlay to be there, and the ad is still well inside its
  // countdown.
  tw.Frames(1);
  GameObject* title = GameObject::Find("AdOverlay/FullScreenAd/Format");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetComponent<Text>()->text, "Test Ad: Interstitial");
}

TEST_F(AdSimulationTest, ShowingWhatIsNotReadyOrAScriptedFailureReportsADisplayFailure) {
  AdScript s = QuickScript();
  s.For(AdFormat::AppOpen).displayError = 17;
  Sim().SetScript(s);
  Record(AdFormat::AppOpen);
  // Nothing is loaded yet, so this show is refused with AdNotReady. The second show has a loaded
  // ad and fails with the scripted 17 instead.
  MediationSdk::ShowAppOpenAd("a", "first");
  MediationSdk::LoadAppOpenAd("a");
  // These two frames deliver both the refused show's report and the load's, in the order they were
  // asked for.
  tw.Frames(2);
  MediationSdk::ShowAppOpenAd("a", "second");
  tw.Frames(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"displayFailed:a:" + std::to_string(ErrorCode::AdNotReady), "loaded:a",
                                            "displayFailed:a:17"}));
  EXPECT_FALSE(Sim().OpenFullScreen().has_value());
  EXPECT_FALSE(MediationSdk::IsAppOpenAdReady("a")) << "a failed show uses the ad up";
}

TEST_F(AdSimulationTest, WithAPlayerTheAdWaitsForTheCloseButtonAndUnattendedItClosesAtTheCountdownsEnd) {
  Record(AdFormat::Interstitial);
  // The callbacks are recorded once, outside the loop, and seen is emptied in each pass. The
  // attended pass comes first.
  for (bool unattended : {false, true}) {
    AdSimulation::SetUnattended(unattended);
    seen.clear();
    MediationSdk::LoadInterstitial("i");
    tw.Frames(2);
    MediationSdk::ShowInterstitial("i", "p");
    tw.Frames(1);
    Sim().ClickFullScreen();
    EXPECT_FALSE(Sim().CloseFullScreen()) << "no close button during the countdown";
    tw.Frames(1);
    EXPECT_EQ(seen.back(), "clicked:i");
    // Three seconds are far past the one-second countdown, so an ad that is still open is waiting
    // for its button.
    tw.Seconds(3);
    if (unattended) {
      EXPECT_FALSE(Sim().OpenFullScreen().has_value()) << "a click does not keep it open";
      EXPECT_EQ(seen.back(), "hidden:i");
      continue;
    }
    ASSERT_TRUE(Sim().OpenFullScreen().has_value());
    GameObject* close = GameObject::Find("AdOverlay/FullScreenAd/Close");
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->ActiveInHierarchy());
    EXPECT_TRUE(Sim().CloseFullScreen());
    tw.Frames(2);
    EXPECT_EQ(seen.back(), "hidden:i");
    // The overlay's ad object is switched off and not destroyed, so the pointer found earlier can
    // still be followed to its parent.
    EXPECT_FALSE(close->transform()->Parent()->gameObject()->ActiveSelf());
  }
}

TEST_F(AdSimulationTest, ViewsLoadThemselvesAndAreDrawnOnlyWhileShownAndLoaded) {
  Record(AdFormat::MRec);
  MediationSdk::CreateMRec("m", AdViewPosition::Centered);
  MediationSdk::ShowMRec("m");
  // No load was asked for: creating the view starts it. Being shown once loaded is what brings the
  // revenue.
  tw.Frames(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"loaded:m", "revenue:m:"}));
  GameObject* view = GameObject::Find("AdOverlay/AdView");
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->ActiveSelf());
  EXPECT_EQ(view->GetComponent<RectTransform>()->SizeDelta(), (Vector2{300, 250}));
  EXPECT_EQ(GameObject::Find("AdOverlay")->GetComponent<Canvas>()->sortingOrder, AdSimulation::OverlaySortingOrder);
  MediationSdk::HideMRec("m");
  tw.Frames(1);
  EXPECT_FALSE(view->ActiveSelf());
  // Find passes over inactive objects, while the pointer taken earlier still reaches the hidden
  // view.
  EXPECT_EQ(GameObject::Find("AdOverlay/AdView"), nullptr);
  EXPECT_EQ(Sim().FindUnit("m")->loadsStarted, 1);
}

TEST_F(AdSimulationTest, TheSecondSdksBannerViewRaisesItsEventsUntilDestroyed) {
  // Declared before the view, so it outlives the callbacks that write to it.
  std::vector<std::string> events;
  MobileAds::BannerView view("b", MobileAds::AdSize::AnchoredAdaptive(640), MobileAds::AdPosition::Bottom);
  view.OnBannerAdLoaded().Add([&] { events.push_back("loaded"); });
  view.OnAdPaid().Add([&](MobileAds::AdValue v) { events.push_back("paid " + std::to_string(v.valueMicros)); });
  view.OnBannerAdLoadFailed().Add([&](MobileAds::LoadAdError e) { events.push_back("failed " + e.GetMessage()); });
  view.OnAdFullScreenContentOpened().Add([&] { events.push_back("opened"); });
  view.OnAdFullScreenContentClosed().Add([&] { events.push_back("closed"); });
  tw.Frames(3);
  EXPECT_TRUE(events.empty()) << "it waits for its request";
  view.LoadAd({});
  view.Show();
  tw.Frames(2);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "paid 200"}));
  // One click gives two events, opened and then closed, which brings the count from 2 to 4.
  Sim().ClickView(view.ViewId());
  tw.Frames(1);
  EXPECT_EQ(events.size(), 4u);
  EXPECT_EQ(events[2], "opened");
  EXPECT_EQ(events[3], "closed");
  // The view is destroyed while this load is still pending. Its answer must be dropped, so the
  // count stays at 4.
  view.LoadAd({});
  view.Destroy();
  tw.Frames(3);
  EXPECT_EQ(events.size(), 4u);
  EXPECT_EQ(Sim().FindUnit(view.ViewId()), nullptr);
}

TEST_F(AdSimulationTest, AlertsCallBackWhenDismissedAndCloseThemselvesUnattended) {
  // Counts over both passes: 1 after the attended one, 2 after the unattended one.
  int dismissed = 0;
  for (bool unattended : {false, true}) {
    AdSimulation::SetUnattended(unattended);
    NativeAlert::Show("Try Later", "Ad is Not Available right now.", "Ok", [&] { ++dismissed; });
    tw.Frames(1);
    GameObject* box = GameObject::Find("AdOverlay/Alert");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->ActiveSelf());
    ASSERT_NE(GameObject::Find("AdOverlay/Alert/Title"), nullptr);
    EXPECT_EQ(GameObject::Find("AdOverlay/Alert/Title")->GetComponent<Text>()->text, "Try Later");
    // Both passes wait past the time at which an unattended alert closes. With a player it must
    // still be open then.
    tw.Seconds(AdSimulation::UnattendedAlertSeconds + 0.5f);
    if (!unattended) {
      EXPECT_EQ(Sim().Alerts().size(), 1u) << "a player answers it";
      Sim().DismissAlert();
      EXPECT_EQ(dismissed, 0) << "never inside the call";
      tw.Frames(1);
    }
    EXPECT_TRUE(Sim().Alerts().empty());
    EXPECT_EQ(dismissed, unattended ? 2 : 1);
  }
  EXPECT_TRUE(tw.log().Contains("Ad simulation: alert \"Try Later\": \"Ad is Not Available right now.\" [Ok]"));
  EXPECT_TRUE(tw.log().Contains("Ad simulation: alert \"Try Later\" dismissed"));
}

TEST_F(AdSimulationTest, WithoutAnSdkKeyTheSdkDoesNotStart) {
  MediationSdk::InitializeSdk("");
  // A start with a key needs one frame, so three would have been enough.
  tw.Frames(3);
  EXPECT_FALSE(MediationSdk::IsInitialized());
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "needs an SDK key"));
}
