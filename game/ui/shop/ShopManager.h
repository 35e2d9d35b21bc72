#pragma once
// The game scene's shop. For now it holds the bought-item counts with their stored arrays and
// reset.
#include <map>
#include <string>

#include "engine/core/Component.h"

namespace Game::Items {
class GameItem;
}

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

  // Item ID to owned count, by the currency the item is priced in. They outlive the scene.
  static inline std::map<int, int> BoughtItemsCoins;
  static inline std::map<int, int> BoughtItemsGems;

  // Rebuilds both counts from the stored arrays; a keys array longer than its values counts 0.
  static void LoadBoughtItems();
  // Whether the item's ID is counted in the dictionary of its currency. Null is never bought.
  static bool BoughtAlredy(const Items::GameItem* item);
};

}  // namespace Game::Shop
