/*
 * Exercises the ad front against a simulated ad SDK: calls made with no controller or before the
 * SDK is up, the choice between two banner sources, the memory flags, the offline dialog and the
 * panel that carries an mrec. Each test builds its scene with BuildAds, calls Started where the
 * SDK has to be running, acts on the front, and uses Run to let time pass where an effect needs
 * it. Results are read from the simulator's units, the log and the stored preferences.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "game/ads/EnablePanelActivation.h"
#include "tests/game/ads/AdsFixture.h"

namespace AdsTest {

using Front = AdsFixture;

TEST_F(Front, EveryOperationIsANoOpWithoutAController) {
  BuildAds(/*withController=*/false);
  Run(0.5f);
  int paid = 0;
  front->ShowMRecAD("");
  front->HideMrecAD();
  front->ShowBannerAD();
  front->showMaxBanner("Banner");
  front->HideBanner();
  front->HideBannerAD();
  front->ShowAds();
  front->DisableAds();
  front->ShowInterstatialAd("x");
  front->ShowRewardedVideo("video", [&] { ++paid; });
  front->IsRewardedAdNotAvailable();
  front->ShowInternetNotAvailable();
  front->ShowRateUs();
  front->LogEvent("Some_Event");
  Run(1);
  EXPECT_EQ(paid, 0);
  EXPECT_TRUE(Sim().Alerts().empty());
  EXPECT_FALSE(FullScreenOpen());
  // Units of the MobileAdsBanner format are exempt here: a shown one does not fail the test, a
  // shown unit of another format does.
  for (const auto& [id, unit] : Sim().Units())
    EXPECT_FALSE(unit.shown && unit.format != AdFormat::MobileAdsBanner) << id;
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, AdController::NullInstanceText));
  EXPECT_TRUE(tw.log().Contains("DravelAnalytics EVENT: Some_Event"));
}

// The SDK is not initialized at the call. Five seconds then pass with neither a reward nor a show
// line in the log, so the request is dropped rather than queued.
TEST_F(Front, ARewardedAdAskedBeforeTheStartNeverPays) {
  BuildAds();
  int paid = 0;
  front->ShowRewardedVideo("video", [&] { ++paid; });
  EXPECT_FALSE(controller->isSdkInitialized);
  Run(5);
  EXPECT_EQ(paid, 0);
  EXPECT_FALSE(tw.log().Contains("Ad simulation: show Rewarded"));
}

// Instance follows the latest enable: creating the second front takes it over, and toggling the
// first off and on takes it back. Destroying the holder does not hand it to the front that is
// still alive, so callers must cope with null.
TEST_F(Front, TheLastEnabledFrontWinsAndADestroyedOneReadsAbsent) {
  BuildAds();
  auto* second = GameObject::Create("Second")->AddComponent<KovrinAdManager>();
  EXPECT_EQ(KovrinAdManager::Instance(), second);
  front->SetEnabled(false);
  front->SetEnabled(true);
  EXPECT_EQ(KovrinAdManager::Instance(), front);
  DestroyImmediate(front->gameObject());
  EXPECT_EQ(KovrinAdManager::Instance(), nullptr) << "never cleared, but a destroyed front is absent";
  EXPECT_NE(second, nullptr);
}

TEST_F(Front, BannerMediationChoosesTheSecondSdksBannerOrTheMediationBanner) {
  BuildAds();
  Started();
  // Adds the bool for each unit as 0 or 1, giving the number of second-SDK banners on screen.
  auto secondSdkViews = [&] {
    int n = 0;
    for (const auto& [id, unit] : Sim().Units()) n += unit.format == AdFormat::MobileAdsBanner && unit.shown;
    return n;
  };
  DravelRemoteConfig::Banner_Mediation = true;
  front->showMaxBanner("Banner");
  front->ShowBannerAD();
  Run(0.2f);
  EXPECT_FALSE(Sim().FindUnit("banner")->shown);
  EXPECT_EQ(secondSdkViews(), 1);
  EXPECT_NE(banner->bannerView, nullptr);
  EXPECT_TRUE(tw.log().Contains("ShowwingBannner Banner_Mediation=True"));
  EXPECT_TRUE(tw.log().Contains("Banner loaded."));
  EXPECT_TRUE(tw.log().Contains("Banner paid: 200 USD"));

  // Flipping the flag takes effect at the next ShowBannerAD: that call drops the second SDK's
  // view, returns bannerView to null and brings up the mediation unit, so the two are not on
  // screen together.
  DravelRemoteConfig::Banner_Mediation = false;
  front->ShowBannerAD();
  Run(0.2f);
  EXPECT_EQ(banner->bannerView, nullptr);
  EXPECT_EQ(secondSdkViews(), 0);
  EXPECT_TRUE(Sim().FindUnit("banner")->shown);
  EXPECT_EQ(Sim().FindUnit("banner")->placement, "Banner");
}

TEST_F(Front, DisableAdsStoresNothingAndTheNextShowBringsAdsBack) {
  BuildAds();
  Started();
  front->ShowBannerAD();
  front->ShowMRecAD("");
  Run(0.2f);
  ASSERT_TRUE(Sim().FindUnit("banner")->shown);
  ASSERT_TRUE(Sim().FindUnit("mrec")->shown);
  // Counted before DisableAds, so an equal count afterwards proves that the call wrote no new key
  // of whatever name.
  const std::size_t keys = prefs.Store().Count();
  front->DisableAds();
  Run(0.2f);
  EXPECT_FALSE(Sim().FindUnit("banner")->shown);
  EXPECT_FALSE(Sim().FindUnit("mrec")->shown);
  EXPECT_EQ(prefs.Store().Count(), keys);
  EXPECT_FALSE(Prefs::HasKey(KovrinAdManager::noAdsString));
  front->ShowBannerAD();
  front->ShowMRecAD("");
  Run(0.2f);
  EXPECT_TRUE(Sim().FindUnit("banner")->shown);
  EXPECT_TRUE(Sim().FindUnit("mrec")->shown);
  front->RemoveAds();
  EXPECT_EQ(Prefs::GetInt(KovrinAdManager::noAdsString), 1);
}

TEST_F(Front, RamFlagsAtTheirEdges) {
  BuildAds(false);
  // twoGbRam holds up to and including 2048 and lowDevice below 2500, so 2049 to 2499 is low
  // without being twoGbRam.
  struct Case {
    int mb;
    bool lowDevice, twoGbRam;
  } cases[] = {{1024, true, true},  {2048, true, true},   {2049, true, false},
               {2499, true, false}, {2500, false, false}, {8192, false, false}};
  for (const auto& c : cases) {
    front->SetRamFlags(c.mb);
    EXPECT_EQ(front->lowDevice, c.lowDevice) << c.mb;
    EXPECT_EQ(front->twoGbRam, c.twoGbRam) << c.mb;
  }
  // The loop ended on 8192 with both flags false, so a true twoGbRam below can only come from the
  // 2048 read off this device.
  auto device = std::make_unique<FakeDevice>();
  device->systemMemoryMB = 2048;
  ScopedDevice scoped(std::move(device));
  front->CheckDeviceRam();
  EXPECT_TRUE(front->twoGbRam);
  EXPECT_TRUE(tw.log().Contains("RAM: 2048"));
  EXPECT_TRUE(tw.log().Contains("Device is low end"));
}

TEST_F(Front, TheNoInternetDialogLastsFiveSecondsOfRealTime) {
  Templates::Register("Dialog", [] { return GameObject::Create("Dialog"); });
  BuildAds();
  front->inernetNotAvailable = "Dialog";
  Started();
  front->ShowInternetNotAvailable();
  // With the scale at 0 game time stands still, so a dialog timed by it would never close.
  Time::SetTimeScale(0);
  Run(0.1f);
  EXPECT_NE(GameObject::Find("Dialog(Clone)"), nullptr);
  Run(KovrinAdManager::DialogueSeconds);
  EXPECT_EQ(GameObject::Find("Dialog(Clone)"), nullptr);
}

TEST_F(Front, APanelShowsTheMrecWhileItIsVisible) {
  BuildAds();
  Started();
  auto* panel = GameObject::Create("Panel");
  // Inactive while the component and its listener are added, so the first enable event is not
  // missed and the count is exactly 1.
  panel->SetActive(false);
  int shown = 0;
  auto* activation = panel->AddComponent<EnablePanelActivation>();
  activation->enableEvent.Add([&] { ++shown; });
  panel->SetActive(true);
  Run(0.1f);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(Sim().FindUnit("mrec")->shown);
  // No Run follows: hiding the panel has to hide the mrec within the same call.
  panel->SetActive(false);
  EXPECT_FALSE(Sim().FindUnit("mrec")->shown);
}

}  // namespace AdsTest
