#pragma once
// The ads' static switches, delays and gates that every format consults, the preference keys, and
// small helpers for log lines and the network.
#include <string>
#include <string_view>

namespace Game::Ads {

class AdConstants {
 public:
  // Which formats may show; the device ad settings will overwrite these.
  static inline bool showBannerAd = true;
  static inline bool showAdaptiveBannerAd = true;
  static inline bool showNativeBannerAd = true;
  static inline bool showStaticAd = true;
  static inline bool showInterstitialAd = true;
  static inline bool showRewardedAd = true;
  static inline bool showRewardedInterstitialAd = true;
  static inline bool showMediationAppOpen = true;
  static inline bool showSecondSdkAppOpen = true;
  static inline bool limitAds = false;
  static inline bool isLowEndDevice = false;
  static inline bool showAppOpenAfterAd = false;
  // Seconds after an interstitial or rewarded ad was made or closed before the next may show.
  static inline float adDelay = 1;
  static inline float AdDelayReward = 2;
  static inline int firstAppOpenSession = 2;
  static inline bool sawRewarded = false;
  // Set by any full-screen interruption, so the resume that follows it shows no app-open ad.
  static inline bool IsAdWasShowing = false;

  // Plain preference keys, integers, saved at once.
  static constexpr const char* AdsKey = "ADS_KEY";
  static constexpr const char* RateKey = "RATE_KEY";
  static constexpr const char* CrossPromoMenuKey = "CP_Menu";
  static constexpr const char* GameSessionKey = "GameSession";
  static constexpr const char* AppOpenSplashKey = "AppOpenSplash";

  // "<color=c><b>text</b></color>" for log lines.
  static std::string Colorize(std::string_view text, std::string_view color, bool bold);
  // Reachable over carrier data or a local network.
  static bool isInternetReachable();
  static bool GetInternetStatus() { return isInternetReachable(); }
  static bool CanShowFirstAppOpen();
  static void EnableGC();
  // Back to the defaults above (a new run, or a test).
  static void Reset();
};

}  // namespace Game::Ads
