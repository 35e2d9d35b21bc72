#pragma once
// The second ads SDK's bottom banner: one view at a time, at full screen width, with log-only
// handlers for its five events.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/vendor/MobileAdsSdk.h"

namespace Game::Ads {

class BannerAdController : public Engine::Component {
 public:
  std::unique_ptr<Engine::Vendor::MobileAds::BannerView> bannerView;
  // The second SDK's unit (AdsIds::MobileAdsBannerAdUnitId in the scenes); empty for no banner.
  std::string adUnitId;
  // Not used by the request, which always places the banner at the bottom.
  Engine::Vendor::MobileAds::AdPosition bannerPosition = Engine::Vendor::MobileAds::AdPosition::Bottom;

  void RequestBanner();
  void ShowBanner();
  void HideBanner();
  void DestroyBanner();
  void OnDestroy() override;
};

}  // namespace Game::Ads
