/*
 * Puts a banner view on top of the ad simulation, which holds the view itself under the id kept in
 * viewId_. The constructor registers a callback, and only then, with the id it got back, creates
 * and sizes the view. Simulation events come back through that callback to the handlers in
 * events_. After Destroy, the load, show and hide calls do nothing.
 */
#include "engine/vendor/MobileAdsSdk.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/vendor/AdSimulation.h"

namespace Engine::Vendor::MobileAds {

AdSize AdSize::AnchoredAdaptive(int width) {
  // Adaptive banners are about an eighth as tall as they are wide, within the network's bounds.
  const int w = std::max(1, width);
  // Width 320 gives 40, raised to 50; 468 gives 58.5, rounded to 59; 800 gives 100, cut to 90.
  return AdSize{w, std::clamp(static_cast<int>(std::lround(w * 0.125)), 50, 90)};
}

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position) : events_(std::make_shared<Events>()) {
  AdSimulation& sim = AdSimulation::Current();
  // The callback holds the events weakly, so replacing events_ in Destroy is enough to silence it.
  std::weak_ptr<Events> weak = events_;
  viewId_ = sim.RegisterMobileAdsView(adUnitId, [weak](int kind, const ErrorInfo& error, double revenue) {
    // The lock keeps the events alive while a handler runs, even if that handler destroys the
    // view.
    auto events = weak.lock();
    if (!events) return;
    switch (kind) {
      case AdSimulation::ViewLoaded:
        events->loaded.Invoke();
        break;
      case AdSimulation::ViewLoadFailed:
        events->failed.Invoke(LoadAdError{error.code, error.message});
        break;
      case AdSimulation::ViewOpened:
        events->opened.Invoke();
        break;
      case AdSimulation::ViewClosed:
        events->closed.Invoke();
        break;
      case AdSimulation::ViewPaid:
        // Dollars to micros: 0.0025 becomes 2500.
        events->paid.Invoke(AdValue{static_cast<std::int64_t>(std::llround(revenue * 1e6)), "USD"});
        break;
      default:
        break;
    }
  });
  sim.CreateView(AdFormat::MobileAdsBanner, viewId_,
                 position == AdPosition::Top ? AdViewPosition::TopCenter : AdViewPosition::BottomCenter);
  sim.SetViewWidth(viewId_, static_cast<float>(size.width));
}

BannerView::~BannerView() { Destroy(); }

void BannerView::LoadAd(const AdRequest&) {
  if (!destroyed_) AdSimulation::Current().LoadView(viewId_);
}

void BannerView::Show() {
  if (!destroyed_) AdSimulation::Current().ShowView(viewId_);
}

void BannerView::Hide() {
  if (!destroyed_) AdSimulation::Current().HideView(viewId_);
}

void BannerView::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  // A fresh set rather than null, because the event accessors dereference events_ even after
  // Destroy.
  events_ = std::make_shared<Events>();
  // A view outliving its world, or going with it, has nothing left to take down.
  if (World* world = World::Current(); world && !world->IsDestroying()) AdSimulation::Current().DestroyView(viewId_);
}

}  // namespace Engine::Vendor::MobileAds
