#pragma once
// Stand-in until the help offers land: the manager that proposes a rewarded ad for a kind of help.
// It keeps the offers asked for and answers each at once with false (no ad is ready).
#include <functional>
#include <vector>

#include "engine/core/Component.h"

namespace Game::Ads {

enum class HelpfullAdsType { Heal, Time, Stamina, VehicleRepair, Money, Ammo, FreeMoney, FreeGems };

class HelpfullAdsManager : public Engine::Component {
 public:
  // The manager registered when its object woke; null when none.
  static HelpfullAdsManager* Instance();

  std::vector<HelpfullAdsType> offers;

  void OfferAssistance(HelpfullAdsType type, const std::function<void(bool)>& callback);

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Game::Ads
