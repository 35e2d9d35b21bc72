/*
 * Holds the single analytics manager, starts the ad controller and counts the events it reports.
 * Awake settles which copy stays, then Start subscribes the ad start to OnCloudInitialized and
 * raises that event itself. The reporting methods check sendAnalytics first, and the ad ones then
 * check analyticsType, so a given setting reports either ad events or paid impressions, not both.
 */
#include "game/ads/DravelAnalysisManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Game::Ads {

using Engine::Log;

namespace {
Engine::Ref<DravelAnalysisManager> g_instance;
}  // namespace

// The quiet lookup; the lower-case one logs an error when there is no manager. AdController has
// the two names the other way round.
DravelAnalysisManager* DravelAnalysisManager::Instance() { return g_instance.Get(); }

DravelAnalysisManager* DravelAnalysisManager::instance() {
  DravelAnalysisManager* m = g_instance.Get();
  if (!m) Log::Error(NullInstanceText);
  return m;
}

void DravelAnalysisManager::Awake() {
  if (DravelAnalysisManager* other = g_instance.Get(); other && other != this) {
    // Takes the whole game object along, including any other components on it.
    Engine::Destroy(gameObject());
    return;
  }
  g_instance = this;
}

void DravelAnalysisManager::OnDestroy() {
  // A destroyed duplicate must not clear the reference to the manager that stayed.
  if (g_instance.Raw() == this) g_instance.Reset();
}

void DravelAnalysisManager::Start() {
  // Keeps a copy that lost in Awake from starting the ads a second time, should it still get here.
  if (g_instance.Raw() != this) return;
  // Must be subscribed before the Invoke below, or the ad controller would not be started by it.
  OnCloudInitialized.Add(
      [this] {
        if (AdController* c = adController.Get()) c->StartAdController();
      },
      this);
  // Stand-in for the cloud start: without the cloud SDK the start ends at once, unsuccessful, so
  // sendAnalytics stays false and the ad controller starts all the same.
  Log::Info("Checking Dependencies");
  Log::Info("Cloud SDK not available: analytics stay off");
  OnCloudInitialized.Invoke();
}

void DravelAnalysisManager::CustomEvent(const std::string& name) {
  // Unlike the ad events, custom events don't depend on analyticsType.
  if (!sendAnalytics) return;
  Log::Info("Analytics event: " + name);
  ++sentEvents;
}

std::string DravelAnalysisManager::AdEventName(AdController::BannerAdTypes type) {
  switch (type) {
    case AdController::BannerAdTypes::BANNER:
      return "ad_banner";
    case AdController::BannerAdTypes::ADAPTIVE:
      return "ad_adaptive_banner";
    case AdController::BannerAdTypes::NATIVE:
      return "ad_native";
    default:
      // IDLE_NATIVE ends up here, and the empty name makes AdAnalysis skip it.
      return "";
  }
}

std::string DravelAnalysisManager::AdEventName(AdController::AdType type) {
  switch (type) {
    case AdController::AdType::STATIC:
      return "ad_static";
    case AdController::AdType::INTERSTITIAL:
      return "ad_interstitial";
    case AdController::AdType::REWARDED:
      return "ad_rewarded";
    case AdController::AdType::REWARDED_INTERSTITIAL:
      return "ad_rewarded_interstitial";
    case AdController::AdType::NO_AD:
      return "ad_no_reward";
    case AdController::AdType::OPEN_AD:
      return "ad_app_open";
    case AdController::AdType::OPEN_AD_MAX:
      return "ad_app_open_max";
    case AdController::AdType::INTERSTITIAL_LIMITED:
      return "ad_limited_interstitial";
  }
  // Reached only by a value outside the enum, since the switch names all eight types. Without a
  // default, the compiler can warn when a new type is not handled.
  return "";
}

void DravelAnalysisManager::AdAnalysis(AdController::BannerAdTypes type) {
  if (std::string name = AdEventName(type); !name.empty()) AdAnalysis(name);
}

void DravelAnalysisManager::AdAnalysis(AdController::AdType type) {
  if (std::string name = AdEventName(type); !name.empty()) AdAnalysis(name);
}

void DravelAnalysisManager::AdAnalysis(const std::string& text) {
  if (!sendAnalytics) return;
  if (analyticsType == AnalyticsType::NONE) {
    Log::Info("No analytics sent");
    return;
  }
  // Ad events go out only for ENGINE; with CLOUD they are dropped without a log line.
  if (analyticsType != AnalyticsType::ENGINE) return;
  Log::Info("Ads_Analysis: " + text);
  ++sentEvents;
}

void DravelAnalysisManager::PaidAdAnalytics(const std::string&, const Engine::Vendor::AdInfo& info) {
  if (!sendAnalytics) return;
  if (analyticsType == AnalyticsType::NONE) {
    Log::Info("No analytics sent");
    return;
  }
  // The reverse of AdAnalysis: only CLOUD reports revenue. The currency is written as USD whatever
  // the ad info holds, and the first argument is ignored.
  if (analyticsType != AnalyticsType::CLOUD) return;
  Log::Info("ad_impression ad_platform Simulated Mediation ad_source {0} ad_format {1} value {2} currency USD",
            info.networkName, info.adFormat, info.revenue);
  ++sentEvents;
}

}  // namespace Game::Ads
