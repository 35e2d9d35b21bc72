/*
 * Builds coloured log text, answers two yes-or-no questions from the device and the stored session
 * count, and restores the shared ad switches to their defaults.
 */
#include "game/ads/AdConstants.h"

#include "engine/device/Device.h"
#include "engine/device/Memory.h"
#include "engine/storage/PreferenceStore.h"

namespace Game::Ads {

std::string AdConstants::Colorize(std::string_view text, std::string_view color, bool bold) {
  std::string s = "<color=" + std::string(color) + ">";
  if (bold) s += "<b>";
  s += text;
  if (bold) s += "</b>";
  return s + "</color>";
}

bool AdConstants::isInternetReachable() {
  return Engine::Device::InternetReachability() != Engine::NetworkReachability::NotReachable;
}

bool AdConstants::CanShowFirstAppOpen() {
  // The zero test comes first because a remainder by zero is undefined. With the default of 2,
  // stored counts 0, 2 and 4 pass while 1 and 3 do not.
  return firstAppOpenSession != 0 && Engine::Prefs::GetInt(GameSessionKey, 0) % firstAppOpenSession == 0;
}

void AdConstants::EnableGC() { Engine::Memory::ReleaseUnused(); }

void AdConstants::Reset() {
  showBannerAd = showAdaptiveBannerAd = showNativeBannerAd = showStaticAd = showInterstitialAd = showRewardedAd =
      showRewardedInterstitialAd = showMediationAppOpen = showSecondSdkAppOpen = true;
  limitAds = isLowEndDevice = showAppOpenAfterAd = false;
  adDelay = 1;
  AdDelayReward = 2;
  firstAppOpenSession = 2;
  sawRewarded = IsAdWasShowing = false;
}

}  // namespace Game::Ads
