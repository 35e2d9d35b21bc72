#pragma once
// The simulated second ads SDK: a banner view at the top or bottom of the screen with its five
// events (loaded, failed, full-screen opened and closed, paid), raised at the start of a later frame.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/vendor/AdTypes.h"

namespace Engine::Vendor {

namespace MobileAds {

struct AdSize {
  int width = 320;
  int height = 50;
  // The anchored adaptive size for the current orientation at a width in density-independent units.
  static AdSize AnchoredAdaptive(int width);
};

enum class AdPosition : std::uint8_t { Top, Bottom };

struct LoadAdError {
  int code = 0;
  std::string message;
  std::string GetMessage() const { return message; }
};

// What a view earned, in micro-units of the currency.
struct AdValue {
  std::int64_t valueMicros = 0;
  std::string currencyCode = "USD";
};

struct AdRequest {};

class BannerView {
 public:
  BannerView(std::string adUnitId, AdSize size, AdPosition position);
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  Event<>& OnBannerAdLoaded() { return events_->loaded; }
  Event<LoadAdError>& OnBannerAdLoadFailed() { return events_->failed; }
  Event<>& OnAdFullScreenContentOpened() { return events_->opened; }
  Event<>& OnAdFullScreenContentClosed() { return events_->closed; }
  Event<AdValue>& OnAdPaid() { return events_->paid; }

  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  // The view leaves the screen; its events go quiet.
  void Destroy();

  // The simulation's unit behind the view.
  const std::string& ViewId() const { return viewId_; }

 private:
  struct Events {
    Event<> loaded;
    Event<LoadAdError> failed;
    Event<> opened;
    Event<> closed;
    Event<AdValue> paid;
  };
  std::shared_ptr<Events> events_;
  std::string viewId_;
  bool destroyed_ = false;
};

}  // namespace MobileAds

}  // namespace Engine::Vendor
