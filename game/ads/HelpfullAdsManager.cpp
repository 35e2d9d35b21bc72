#include "game/ads/HelpfullAdsManager.h"

#include "engine/core/Singleton.h"

namespace Game::Ads {

namespace {
using Registry = Engine::SceneSingleton<HelpfullAdsManager>;
}

HelpfullAdsManager* HelpfullAdsManager::Instance() { return Registry::Find(); }

void HelpfullAdsManager::Awake() { Registry::Register(this); }
void HelpfullAdsManager::OnDestroy() { Registry::Unregister(this); }

void HelpfullAdsManager::OfferAssistance(HelpfullAdsType type, const std::function<void(bool)>& callback) {
  offers.push_back(type);
  if (callback) callback(false);
}

}  // namespace Game::Ads
