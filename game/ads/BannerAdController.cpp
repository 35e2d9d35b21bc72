/*
 * Keeps at most one banner view of the second ads SDK and passes show, hide and destroy on to it.
 * RequestBanner has to come first: until it has made a view, the other calls do nothing and are
 * not remembered.
 */
#include "game/ads/BannerAdController.h"

#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/render/Screen.h"

namespace Game::Ads {

using Engine::Log;
namespace MobileAds = Engine::Vendor::MobileAds;

void BannerAdController::RequestBanner() {
  // Runs before the id check, so a request with an empty id still removes the old banner.
  DestroyBanner();
  if (adUnitId.empty()) {
    Log::Info("Banner: no ad unit; the second banner is off");
    return;
  }
  // The floor of 1 rules out dividing by zero. A 1080 pixel screen at density 2.75 gives a width
  // of 392, the fraction being cut off.
  const float density = std::max(1.0f, Engine::Device::ScreenDensity());
  const int width = static_cast<int>(static_cast<float>(Engine::Screen::Width()) / density);
  bannerView = std::make_unique<MobileAds::BannerView>(adUnitId, MobileAds::AdSize::AnchoredAdaptive(width),
                                                       MobileAds::AdPosition::Bottom);
  // The handlers are attached before LoadAd so that no event of this load can be missed. They
  // capture nothing, so they don't depend on this component's lifetime.
  bannerView->OnBannerAdLoaded().Add([] { Log::Info("Banner loaded."); });
  bannerView->OnBannerAdLoadFailed().Add(
      [](const MobileAds::LoadAdError& error) { Log::Error("Banner failed to load: " + error.GetMessage()); });
  bannerView->OnAdFullScreenContentOpened().Add([] { Log::Info("Banner opened full screen content."); });
  bannerView->OnAdFullScreenContentClosed().Add([] { Log::Info("Banner closed full screen content."); });
  bannerView->OnAdPaid().Add([](const MobileAds::AdValue& value) {
    Log::Info("Banner paid: {0} {1}", value.valueMicros, value.currencyCode);
  });
  bannerView->LoadAd(MobileAds::AdRequest{});
}

void BannerAdController::ShowBanner() {
  if (bannerView) bannerView->Show();
}

void BannerAdController::HideBanner() {
  if (bannerView) bannerView->Hide();
}

void BannerAdController::DestroyBanner() {
  if (!bannerView) return;
  bannerView->Destroy();
  bannerView.reset();
}

void BannerAdController::OnDestroy() { DestroyBanner(); }

}  // namespace Game::Ads
