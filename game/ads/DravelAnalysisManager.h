#pragma once
// Stand-in for the analytics manager until the cloud SDK lands: it raises OnCloudInitialized on its
// first frame (which starts the ad controller) and takes every event, but sends nothing, because
// sendAnalytics stays false without a started cloud SDK. The first one wins; later ones go.
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Forward.h"
#include "engine/vendor/AdTypes.h"
#include "game/ads/AdController.h"

namespace Game::Ads {

class DravelAnalysisManager : public Engine::Component {
 public:
  enum class AnalyticsType { ENGINE = 0, CLOUD = 1, SOCIAL = 2, NONE = 3, CLOUD_AND_GAME = 4 };
  static constexpr const char* NullInstanceText =
      "DravelAnalysisManager instance is null. Make sure the instance is initialized before accessing it.";

  Engine::Ref<AdController> adController;
  AnalyticsType analyticsType = AnalyticsType::ENGINE;
  Engine::Event<> OnCloudInitialized;
  Engine::Event<> OnRemoteConfigInitialized;
  // True only after a successful cloud SDK start, which this stand-in never has.
  bool sendAnalytics = false;

  // The manager, or null.
  static DravelAnalysisManager* Instance();
  // The same, logging NullInstanceText when there is none.
  static DravelAnalysisManager* instance();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void CustomEvent(const std::string& name);
  void AdAnalysis(AdController::BannerAdTypes type);
  void AdAnalysis(AdController::AdType type);
  void AdAnalysis(const std::string& text);
  void PaidAdAnalytics(const std::string& text, const Engine::Vendor::AdInfo& info);

  // The event names of the ad kinds; empty for kinds that send none.
  static std::string AdEventName(AdController::BannerAdTypes type);
  static std::string AdEventName(AdController::AdType type);

  // What was sent, for tests (nothing while sendAnalytics is false).
  int sentEvents = 0;
};

}  // namespace Game::Ads
