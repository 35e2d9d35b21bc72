/*
 * Checks how shop data is cleared and read in the preference store, and how weapon names are
 * listed. Clearing bought items removes the id arrays but keeps the coin counts, and the gem ids
 * survive when only coins are cleared. The weapon flags are stored under the weapon's bare name,
 * and the name list must keep its declaration order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/storage/PreferenceStore.h"
#include "game/foundation/profile/BaseProfile.h"
#include "game/foundation/profile/EnumNames.h"
#include "game/ui/shop/PlayerStoreProfile.h"
#include "game/ui/shop/ShopManager.h"
#include "game/ui/shop/WeaponNameList.h"

using Engine::Prefs;
using Game::Shop::PlayerStoreProfile;
using Game::Shop::ShopManager;
using Game::Shop::WeaponNameList;

namespace {

void StoreBoughtItems() {
  BaseProfile::StoreArray(std::vector<int>{11, 12}, "BoughtItemsKeys");
  BaseProfile::StoreArray(std::vector<int>{1, 2}, "BoughtItemsValues");
  BaseProfile::StoreArray(std::vector<int>{21}, "GemsBoughtItemsKeys");
}

}  // namespace

TEST(ShopManager, ClearingBoughtItemsTakesTheIdsAndLeavesTheCounts) {
  struct Case {
    bool coinsOnly;
    bool gemsLeft;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    // A fresh store for each round, so the ids removed in the first round are there again for the
    // second.
    Engine::ScopedPrefs prefs;
    StoreBoughtItems();
    ShopManager::ClearBI(c.coinsOnly);
    EXPECT_EQ(BaseProfile::ResolveArray<int>("BoughtItemsKeys"), std::nullopt);
    EXPECT_EQ(BaseProfile::ResolveArray<int>("BoughtItemsValues"), (std::vector<int>{1, 2}));
    EXPECT_EQ(BaseProfile::ResolveArray<int>("GemsBoughtItemsKeys").has_value(), c.gemsLeft) << c.coinsOnly;
  }
}

TEST(PlayerStoreProfile, LoadoutResetAndOldWeaponFlags) {
  Engine::ScopedPrefs prefs;
  // Clearing only removes the key, so the stored text need not be a valid loadout.
  BaseProfile::StoreValue(std::string("anything"), "Loadout");
  PlayerStoreProfile::ClearLoadout();
  EXPECT_FALSE(Prefs::HasKey("Loadout"));

  // Reading an absent flag stores false.
  EXPECT_FALSE(PlayerStoreProfile::GetOldWeapon("Glock"));
  // The read itself writes this default, so looking up a flag changes the store.
  EXPECT_EQ(Prefs::GetString("Glock"), R"({"$content":false,"$type":"System.Boolean"})");
  BaseProfile::StoreValue(true, "Ak74");
  EXPECT_TRUE(PlayerStoreProfile::GetOldWeapon("Ak74"));
}

TEST(WeaponNameList, NamesEveryWeaponInDeclarationOrder) {
  const auto names = Game::GlobalComponent::MemberNames<WeaponNameList>();
  ASSERT_EQ(names.size(), 30u);
  EXPECT_EQ(names.front(), "SuperKick");
  EXPECT_EQ(names[4], "Fists");
  EXPECT_EQ(names.back(), "PlasmaBlades");
  EXPECT_EQ(Game::GlobalComponent::MemberName(WeaponNameList::Ability), "Ability");
  // A value outside the enum gives its number as text instead of failing.
  EXPECT_EQ(Game::GlobalComponent::MemberName(static_cast<WeaponNameList>(99)), "99");
}
