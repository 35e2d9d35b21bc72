#pragma once
// The single front through which gameplay, the HUD and the menus ask for ads and send analytics
// events. Every operation is a no-op without an ad controller (or, for rewarded ads, the alert and
// the no-internet dialog, before its SDK has started). The last one enabled is the instance.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Game::Ads {

class BannerAdController;

class KovrinAdManager : public Engine::Component {
 public:
  static constexpr const char* noAdsString = "DravelNoAds_inapp";
  static constexpr float DialogueSeconds = 5;

  Engine::Ref<BannerAdController> m_BannerAdController;
  // The no-internet dialog's template; it is destroyed after DialogueSeconds of real time.
  std::string inernetNotAvailable;
  // At most 2048 MB of RAM, and less than 2500 MB (set only by CheckDeviceRam).
  bool twoGbRam = false;
  bool lowDevice = false;

  // The front enabled last, or null once it is destroyed.
  static KovrinAdManager* Instance();

  void OnEnable() override;

  void ShowMRecAD(const std::string& placement);
  void HideMrecAD();
  void ShowBannerAD();
  void showMaxBanner(const std::string& placement);
  void HideBanner();
  void HideMaxBanner();
  void HideBannerAD();
  void ShowAds();
  void DisableAds();
  void RemoveAds();
  void ShowInterstatialAd(const std::string& placement);
  void ShowRewardedVideo(const std::string& placement, std::function<void()> reward);
  void IsRewardedAdNotAvailable();
  void ShowInternetNotAvailable();
  void InternetNotAvailable();
  void LogEvent(const std::string& name);
  void ShowAnalytics(const std::string& name);
  void ShowRateUs();
  void ShowAppOpenAD() {}
  void ShowAppOpen() {}
  void CheckDeviceRam();
  // The RAM flags for a memory size in MB.
  void SetRamFlags(int memoryMB);

 private:
  Engine::Routine ShowDialogue(std::string dialogue);
};

}  // namespace Game::Ads
