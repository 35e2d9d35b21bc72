#pragma once
// The simulated ad-mediation SDK: start, consent, extra parameters, the debugger, banners and MRECs
// per ad unit, and interstitial, rewarded and app-open ads with placements. Its callbacks come at
// the start of the next frame (AdSimulation).
#include <optional>
#include <string>

#include "engine/core/math/Geometry.h"
#include "engine/core/math/Vector.h"
#include "engine/vendor/AdSimulation.h"
#include "engine/vendor/AdTypes.h"

namespace Engine::Vendor {

class MediationSdk {
 public:
  // Raised once, the frame after InitializeSdk. Without an SDK key the SDK does not start.
  static Event<>& OnSdkInitialized() { return Sim().SdkInitialized(); }
  static void InitializeSdk(const std::string& sdkKey) { Sim().Initialize(sdkKey); }
  static bool IsInitialized() { return Sim().IsInitialized(); }
  static void SetHasUserConsent(bool consent) { Sim().SetConsent(consent); }
  static void SetDoNotSell(bool doNotSell) { Sim().SetDoNotSell(doNotSell); }
  static void SetExtraParameter(const std::string& key, const std::string& value) {
    Sim().SetExtraParameter(key, value);
  }
  static void ShowMediationDebugger() { Sim().ShowMediationDebugger(); }

  static AdCallbacks& Banner() { return Sim().Callbacks(AdFormat::Banner); }
  static AdCallbacks& MRec() { return Sim().Callbacks(AdFormat::MRec); }
  static AdCallbacks& Interstitial() { return Sim().Callbacks(AdFormat::Interstitial); }
  static AdCallbacks& Rewarded() { return Sim().Callbacks(AdFormat::Rewarded); }
  static AdCallbacks& AppOpen() { return Sim().Callbacks(AdFormat::AppOpen); }

  // Banners: a created banner loads itself; LoadBanner asks for a fresh one.
  static void CreateBanner(const std::string& unitId, AdViewPosition position) {
    Sim().CreateView(AdFormat::Banner, unitId, position);
  }
  static void LoadBanner(const std::string& unitId) { Sim().LoadView(unitId); }
  static void SetBannerPlacement(const std::string& unitId, const std::string& placement) {
    Sim().SetViewPlacement(unitId, placement);
  }
  static void SetBannerWidth(const std::string& unitId, float width) { Sim().SetViewWidth(unitId, width); }
  static void SetBannerBackgroundColor(const std::string& unitId, Color color) {
    Sim().SetViewBackground(unitId, color);
  }
  static void SetBannerExtraParameter(const std::string& unitId, const std::string& key, const std::string& value) {
    Sim().SetExtraParameter(unitId + "/" + key, value);
  }
  static void ShowBanner(const std::string& unitId) { Sim().ShowView(unitId); }
  static void HideBanner(const std::string& unitId) { Sim().HideView(unitId); }
  // Height in pixels; 0 for no banner.
  static float GetBannerHeight(const std::string& unitId) { return Sim().ViewHeight(unitId); }

  // MRECs (300 x 250): at a position, or at x, y in density-independent units from the top-left.
  static void CreateMRec(const std::string& unitId, AdViewPosition position) {
    Sim().CreateView(AdFormat::MRec, unitId, position);
  }
  static void CreateMRec(const std::string& unitId, float x, float y) {
    Sim().CreateView(AdFormat::MRec, unitId, AdViewPosition::TopLeft, Vector2{x, y});
  }
  static void SetMRecPlacement(const std::string& unitId, const std::string& placement) {
    Sim().SetViewPlacement(unitId, placement);
  }
  static void ShowMRec(const std::string& unitId) { Sim().ShowView(unitId); }
  static void HideMRec(const std::string& unitId) { Sim().HideView(unitId); }

  static void LoadInterstitial(const std::string& unitId) { Sim().Load(AdFormat::Interstitial, unitId); }
  static bool IsInterstitialReady(const std::string& unitId) { return Sim().IsReady(unitId); }
  static void ShowInterstitial(const std::string& unitId, const std::string& placement) {
    Sim().Show(AdFormat::Interstitial, unitId, placement);
  }
  static void LoadRewardedAd(const std::string& unitId) { Sim().Load(AdFormat::Rewarded, unitId); }
  static bool IsRewardedAdReady(const std::string& unitId) { return Sim().IsReady(unitId); }
  static void ShowRewardedAd(const std::string& unitId, const std::string& placement) {
    Sim().Show(AdFormat::Rewarded, unitId, placement);
  }
  static void LoadAppOpenAd(const std::string& unitId) { Sim().Load(AdFormat::AppOpen, unitId); }
  static bool IsAppOpenAdReady(const std::string& unitId) { return Sim().IsReady(unitId); }
  static void ShowAppOpenAd(const std::string& unitId, const std::string& placement) {
    Sim().Show(AdFormat::AppOpen, unitId, placement);
  }

 private:
  static AdSimulation& Sim() { return AdSimulation::Current(); }
};

// A native alert with one button; dismissed is called (next frame) when it closes.
class NativeAlert {
 public:
  static int Show(std::string title, std::string message, std::string button, std::function<void()> dismissed = {}) {
    return AdSimulation::Current().ShowAlert(std::move(title), std::move(message), std::move(button),
                                             std::move(dismissed));
  }
};

}  // namespace Engine::Vendor
