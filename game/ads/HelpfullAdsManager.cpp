#include "game/ads/HelpfullAdsManager.h"

#include "engine/core/Singleton.h"

namespace Game::Ads {

namespace {
using Registry = Engine::SceneSingleton<HelpfullAdsManager>;
}

// Asked every step an empty gun is fired: no scene search when there is none.
HelpfullAdsManager* HelpfullAdsManager::Instance() { return Registry::Registered(); }

void HelpfullAdsManager::Awake() { Registry::Register(this); }
void HelpfullAdsManager::OnDestroy() { Registry::Unregister(this); }

void HelpfullAdsManager::OfferAssistance(HelpfullAdsType type, const std::function<void(bool)>& callback) {
  offers.push_back(type);
  if (callback) callback(false);
}

}  // namespace Game::Ads
