/*
 * Passes the game's ad requests to AdController and its analytics events to DravelAnalysisManager.
 * Most calls look the controller up through Present, which accepts one whose SDK has not started,
 * or through Ready, which does not. Banner requests pick one of two sources by
 * DravelRemoteConfig::Banner_Mediation, the controller or m_BannerAdController, and take the other
 * one down first. Requests that find no controller do nothing.
 */
#include "game/ads/KovrinAdManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/storage/PreferenceStore.h"
#include "game/ads/AdController.h"
#include "game/ads/BannerAdController.h"
#include "game/ads/DravelAnalysisManager.h"
#include "game/ads/DravelRemoteConfig.h"

namespace Game::Ads {

using Engine::Log;

namespace {

// OnEnable overwrites this and nothing clears it on disable, so a disabled front stays the
// instance until another is enabled or it is destroyed.
Engine::Ref<KovrinAdManager> g_instance;

AdController* Present() { return AdController::instance(); }

AdController* Ready() {
  AdController* c = AdController::instance();
  return c && c->isSdkInitialized ? c : nullptr;
}

}  // namespace

KovrinAdManager* KovrinAdManager::Instance() { return g_instance.Get(); }

void KovrinAdManager::OnEnable() { g_instance = this; }

void KovrinAdManager::ShowMRecAD(const std::string& placement) {
  if (AdController* c = Present()) c->ShowBannerAd(AdController::BannerAdTypes::NATIVE, placement);
  Log::Info("show mrec");
}

void KovrinAdManager::HideMrecAD() {
  if (AdController* c = Present()) c->HideBannerAd(AdController::BannerAdTypes::NATIVE);
  Log::Info("HideMrecAD mrec");
}

void KovrinAdManager::ShowBannerAD() {
  Log::Info("ShowwingBannner Banner_Mediation={0}", DravelRemoteConfig::Banner_Mediation ? "True" : "False");
  BannerAdController* second = m_BannerAdController.Get();
  // With the flag set, the controller's banner is hidden even if there is no second controller, so
  // in that case no banner is on screen.
  if (DravelRemoteConfig::Banner_Mediation) {
    HideMaxBanner();
    if (second) {
      second->RequestBanner();
      second->ShowBanner();
    }
    return;
  }
  if (second) {
    second->HideBanner();
    second->DestroyBanner();
  }
  showMaxBanner("Banner");
}

void KovrinAdManager::showMaxBanner(const std::string& placement) {
  Log::Info("ShowwingBannner");
  if (AdController* c = Present()) c->ShowBannerAd(AdController::BannerAdTypes::BANNER, placement);
  Log::Info("======================= Show Max Banner =======================");
}

// Hides the banners of both sources, whichever is showing; HideBannerAD touches only the
// controller's.
void KovrinAdManager::HideBanner() {
  if (BannerAdController* second = m_BannerAdController.Get()) second->HideBanner();
  HideMaxBanner();
}

void KovrinAdManager::HideMaxBanner() {
  if (AdController* c = Present()) c->HideBannerAd(AdController::BannerAdTypes::BANNER);
}

void KovrinAdManager::HideBannerAD() { HideMaxBanner(); }

void KovrinAdManager::ShowAds() {
  if (!Present()) return;
  ShowBannerAD();
  ShowMRecAD("mrec");
}

void KovrinAdManager::DisableAds() {
  if (!Present()) return;
  HideMrecAD();
  HideBanner();
}

void KovrinAdManager::RemoveAds() {
  // The flag is stored and saved before any ad is hidden, so it does not depend on a controller
  // being present.
  Engine::Prefs::SetInt(noAdsString, 1);
  Engine::Prefs::Save();
  HideBannerAD();
  HideMrecAD();
}

void KovrinAdManager::ShowInterstatialAd(const std::string& placement) {
  // No started SDK is required at this point, and a null callback is passed, so the caller learns
  // nothing about the outcome.
  if (AdController* c = AdController::Instance()) c->ShowAd(AdController::AdType::INTERSTITIAL, placement, nullptr);
}

void KovrinAdManager::ShowRewardedVideo(const std::string& placement, std::function<void()> reward) {
  // Before the SDK has started nothing happens, and the caller is not told.
  AdController* c = Ready();
  if (!c) return;
  // The wrapper gives the controller a callable callback even when the caller passed an empty
  // function, which would throw if invoked directly.
  c->ShowAd(AdController::AdType::REWARDED, placement, [reward = std::move(reward)] {
    if (reward) reward();
  });
}

void KovrinAdManager::IsRewardedAdNotAvailable() {
  if (AdController* c = Ready()) c->NoAdAvailable();
}

void KovrinAdManager::ShowInternetNotAvailable() {
  if (Ready()) InternetNotAvailable();
}

void KovrinAdManager::InternetNotAvailable() { StartRoutine(ShowDialogue(inernetNotAvailable)); }

// The template name is taken by value because the routine outlives its caller: a reference could
// dangle once the routine is suspended.
Engine::Routine KovrinAdManager::ShowDialogue(std::string dialogue) {
  Engine::GameObject* shown = Engine::Templates::Instantiate(dialogue);
  Engine::Ref<Engine::GameObject> instance = shown;
  // Real time, so the dialog also closes in a paused game.
  co_await Engine::WaitForSecondsRealtime(DialogueSeconds);
  // The dialog may have been destroyed during the wait, for example by a scene change; the Ref
  // then gives null and nothing is destroyed twice.
  if (Engine::GameObject* go = instance.Get()) Engine::Destroy(go);
}

void KovrinAdManager::LogEvent(const std::string& name) {
  Log::Info("DravelAnalytics EVENT: " + name);
  if (DravelAnalysisManager* m = DravelAnalysisManager::Instance()) m->CustomEvent(name);
}

// Sends the same event as LogEvent but leaves no line in the log.
void KovrinAdManager::ShowAnalytics(const std::string& name) {
  if (DravelAnalysisManager* m = DravelAnalysisManager::Instance()) m->CustomEvent(name);
}

void KovrinAdManager::ShowRateUs() {
  if (AdController* c = Present()) c->PromptRateMenu(false);
}

void KovrinAdManager::CheckDeviceRam() { SetRamFlags(Engine::Device::SystemMemoryMB()); }

// Both flags are written on each path, so a repeated call leaves nothing stale. For example, 2048
// sets both, 2300 sets only lowDevice, and 2500 clears both.
void KovrinAdManager::SetRamFlags(int memoryMB) {
  Log::Info("RAM: " + std::to_string(memoryMB));
  if (memoryMB >= 2500) {
    twoGbRam = false;
    lowDevice = false;
    Log::Info("Device has 3GB or more than 3GB of RAM.");
    return;
  }
  lowDevice = true;
  twoGbRam = memoryMB <= 2048;
  Log::Info(memoryMB > 2048 ? "Device is high end" : "Device is low end");
  Log::Info("Device has less than 3GB of RAM.");
}

}  // namespace Game::Ads
