/*
 * Loads the bought-item counts from profile arrays into two maps, one per currency, and answers
 * ownership from those maps. LoadBoughtItems has to run before BoughtAlredy can report stored
 * purchases.
 */
#include "game/ui/shop/ShopManager.h"

#include <vector>

#include "game/foundation/profile/BaseProfile.h"
#include "game/ui/shop/items/GameItem.h"

namespace Game::Shop {

void ShopManager::ClearBI(bool coinsOnly) {
  BaseProfile::ClearArray(BIKeysArrayName);
  // The gem list lives under the prefixed name, "GemsBoughtItemsKeys".
  if (!coinsOnly) BaseProfile::ClearArray(std::string(GemsPrefix) + BIKeysArrayName);
}

namespace {
void Load(std::map<int, int>& into, const std::string& keysName, const std::string& valuesName) {
  into.clear();
  const std::vector<int> keys = BaseProfile::ResolveArray<int>(keysName).value_or(std::vector<int>{});
  const std::vector<int> values = BaseProfile::ResolveArray<int>(valuesName).value_or(std::vector<int>{});
  // Keys {4, 9} with values {2} give 4→2 and 9→0, and item 9 still counts as bought because
  // BoughtAlredy tests presence, not count.
  for (std::size_t i = 0; i < keys.size(); ++i) into[keys[i]] = i < values.size() ? values[i] : 0;
}
}  // namespace

void ShopManager::LoadBoughtItems() {
  Load(BoughtItemsCoins, BIKeysArrayName, BIValuesArrayName);
  Load(BoughtItemsGems, std::string(GemsPrefix) + BIKeysArrayName, std::string(GemsPrefix) + BIValuesArrayName);
}

bool ShopManager::BoughtAlredy(const Items::GameItem* item) {
  if (!item) return false;
  const auto& bought = item->ShopVariables.gemPrice ? BoughtItemsGems : BoughtItemsCoins;
  return bought.contains(item->ID);
}

}  // namespace Game::Shop
