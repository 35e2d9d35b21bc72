#pragma once
// The game scene's shop. For now it holds the names of the stored bought-item arrays and their
// reset.
#include <string>

#include "engine/core/Component.h"

namespace Game::Shop {

class ShopManager : public Engine::Component {
 public:
  // Profile arrays of the IDs of bought items and of their counts; the gem-priced ones carry the
  // prefix.
  static constexpr const char* BIKeysArrayName = "BoughtItemsKeys";
  static constexpr const char* BIValuesArrayName = "BoughtItemsValues";
  static constexpr const char* GemsPrefix = "Gems";

  // Clears the stored IDs of items bought with money and, unless coinsOnly, of those priced in
  // gems. The count arrays are left.
  static void ClearBI(bool coinsOnly);
};

}  // namespace Game::Shop
