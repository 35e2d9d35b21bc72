#include "game/ui/shop/ShopManager.h"

#include "game/foundation/profile/BaseProfile.h"

namespace Game::Shop {

void ShopManager::ClearBI(bool coinsOnly) {
  BaseProfile::ClearArray(BIKeysArrayName);
  if (!coinsOnly) BaseProfile::ClearArray(std::string(GemsPrefix) + BIKeysArrayName);
}

}  // namespace Game::Shop
