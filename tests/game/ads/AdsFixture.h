#pragma once
// A world with the ads object of the splash scene, simulated networks that answer at once, a
// store in memory and a wall clock that moves only with the frames.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/device/WallClock.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/vendor/AdSimulation.h"
#include "engine/vendor/MediationSdk.h"
#include "game/ads/AdConstants.h"
#include "game/ads/AdController.h"
#include "game/ads/BannerAdController.h"
#include "game/ads/DravelAnalysisManager.h"
#include "game/ads/DravelRemoteConfig.h"
#include "game/ads/KovrinAdManager.h"
#include "tests/support/TestWorld.h"

namespace AdsTest {

using namespace Engine;
using namespace Game::Ads;
using Vendor::AdFormat;
using Vendor::AdSimulation;

inline AdsIds SimIds() {
  AdsIds ids;
  ids.SDKKey = "key";
  ids.BannerAdUnitId = "banner";
  ids.MRECBannerAdUnitId = "mrec";
  ids.InterstitialAdUnitId = "inter";
  ids.RewardedAdUnitId = "rewarded";
  ids.AppOpenAdUnitId_MAX = "open";
  ids.MobileAdsBannerAdUnitId = "second-sdk";
  return ids;
}

// Loads answer at the next frame; full-screen ads can be closed after a second.
inline Vendor::AdScript QuickScript() {
  Vendor::AdScript s = Vendor::AdScript::Defaults();
  for (auto& f : s.formats) {
    f.loadDelay = 0;
    f.countdown = 1;
  }
  return s;
}

class AdsFixture : public ::testing::Test {
 protected:
  AdsFixture() : clock_(WallClock::TimePoint(std::chrono::hours(24 * 365 * 50))) {
    AdController::ClearHooks();
    AdConstants::Reset();
    DravelRemoteConfig::Use_AppOpen_Ad = true;
    DravelRemoteConfig::adDelayTime_sdk = 10;
    DravelRemoteConfig::Banner_Mediation = false;
    AdSimulation::SetUnattended(true);
    Sim().SetScript(QuickScript());
  }
  ~AdsFixture() override {
    AdController::ClearHooks();
    AdConstants::Reset();
    Log::SetConsoleLevel(LogLevel::Info);
  }

  AdSimulation& Sim() { return AdSimulation::Current(); }

  // The splash scene's ads object; the analytics manager starts the controller on its first frame.
  GameObject* BuildAds(bool withController = true, const AdsIds& ids = SimIds()) {
    auto* ads = GameObject::Create("Ads");
    if (withController) {
      controller = ads->AddComponent<AdController>();
      controller->ids = ids;
      auto* analytics = ads->AddComponent<DravelAnalysisManager>();
      analytics->adController = controller;
    }
    banner = ads->AddComponent<BannerAdController>();
    banner->adUnitId = ids.MobileAdsBannerAdUnitId;
    front = ads->AddComponent<KovrinAdManager>();
    front->m_BannerAdController = banner;
    return ads;
  }

  // Frames of the given length of the current world, with the wall clock moving alike.
  void Run(float seconds, float frame = 1.0f / 60.0f) {
    for (float t = 0; t < seconds - 1e-4f; t += frame) Frame(frame);
  }
  void Frame(float frame = 1.0f / 60.0f) {
    now_ += std::chrono::duration_cast<WallClock::TimePoint::duration>(std::chrono::duration<double>(frame));
    clock_.Set(now_);
    World::Current()->Step(frame);
  }
  // After the start, with every ad loaded and past the delays after its creation.
  void Started() { Run(std::max(AdConstants::adDelay, AdConstants::AdDelayReward) + 0.5f); }

  // A full-screen ad shown and closed by its countdown.
  void WatchToTheEnd() { Run(1.5f); }

  int Loads(const std::string& unit) {
    const auto* u = Sim().FindUnit(unit);
    return u ? u->loadsStarted : 0;
  }
  bool FullScreenOpen() { return Sim().OpenFullScreen().has_value(); }
  std::string OpenPlacement() { return Sim().OpenFullScreen() ? Sim().OpenFullScreen()->placement : ""; }

  ScopedPrefs prefs;
  Testing::TestWorld tw;
  AdController* controller = nullptr;
  BannerAdController* banner = nullptr;
  KovrinAdManager* front = nullptr;

 private:
  WallClock::TimePoint now_ = WallClock::TimePoint(std::chrono::hours(24 * 365 * 50));
  ScopedWallClock clock_;
};

}  // namespace AdsTest
