/*
 * Checks the player's loadout and the record of bought items, both kept in static members and
 * loaded from the preference store. A loadout starts with fixed body keys at zero, maps weapon
 * slots to string keys and falls back to a default when the stored copy is absent or unreadable.
 * Bought items come from parallel key and count arrays, one set per currency. Because the members
 * are static, tests reset them by hand where old values could mislead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Singleton.h"
#include "engine/storage/PreferenceStore.h"
#include "game/foundation/profile/BaseProfile.h"
#include "game/ui/shop/Loadout.h"
#include "game/ui/shop/PlayerStoreProfile.h"
#include "game/ui/shop/ShopManager.h"
#include "game/ui/shop/items/GameItem.h"
#include "tests/support/TestWorld.h"

using Engine::LogLevel;
using Engine::Prefs;
using Engine::Testing::TestWorld;
using Game::Shop::Loadout;
using Game::Shop::PlayerStoreProfile;
using Game::Shop::ShopManager;

TEST(Loadout, ANewOneHasEveryBodyKeyAtZeroAndNoWeapons) {
  const Loadout l;
  EXPECT_EQ(l.Skin.size(), 23u);
  EXPECT_EQ(l.AllValues(), std::vector<int>(23, 0));
  EXPECT_TRUE(l.Weapons.empty());
  EXPECT_EQ(l.ActiveSuperpowers, std::vector<int>(3, 0));
  EXPECT_EQ(l.PasiveSuperpowers, std::vector<int>(5, 0));
  for (const char* key : {"HeadID", "UpperLegsID", "ExternalFootsID"}) EXPECT_TRUE(l.Skin.contains(key)) << key;
}

TEST(Loadout, SlotKeysGoBothWays) {
  struct Case {
    int slot;
    // Slot 12 shows that the whole number after the prefix is read, not just one digit.
    const char* key;
  } cases[] = {{0, "WeaponSlot0"}, {2, "WeaponSlot2"}, {12, "WeaponSlot12"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Loadout::KeyFromWeaponSlot(c.slot), c.key);
    EXPECT_EQ(Loadout::WeaponSlotFromKey(c.key), c.slot);
  }
  // In turn: no number, a letter in place of the number, a key without the prefix, and a number
  // with a trailing letter. Each gives -1, which no real slot uses.
  for (const char* bad : {"WeaponSlot", "WeaponSlotX", "HeadID", "WeaponSlot3a"})
    EXPECT_EQ(Loadout::WeaponSlotFromKey(bad), -1) << bad;
}

TEST(PlayerStoreProfile, AFirstStartWarnsOnceAndTheSavedLoadoutComesBack) {
  Engine::ScopedPrefs prefs;
  TestWorld tw;
  PlayerStoreProfile::LoadLoadout();
  EXPECT_EQ(tw.log().Count(LogLevel::Warning), 1);
  EXPECT_TRUE(tw.log().Contains(LogLevel::Warning, "Cant find saved loadout. Creating new one."));
  // The new loadout waits for the next change to be saved.
  EXPECT_FALSE(Prefs::HasKey("Loadout"));

  PlayerStoreProfile::CurrentLoadout.Weapons["WeaponSlot2"] = -7;
  PlayerStoreProfile::CurrentLoadout.Skin["HatID"] = 40;
  PlayerStoreProfile::SaveLoadout();
  // Wipes the copy in memory, so the values checked below can only have come from the store.
  PlayerStoreProfile::CurrentLoadout = Loadout();
  tw.log().Clear();
  PlayerStoreProfile::LoadLoadout();
  EXPECT_EQ(tw.log().Count(LogLevel::Warning), 0);
  EXPECT_EQ(PlayerStoreProfile::CurrentLoadout.Weapons.at("WeaponSlot2"), -7);
  EXPECT_EQ(PlayerStoreProfile::CurrentLoadout.Skin.at("HatID"), 40);

  // Cleared or unreadable, it is the default again.
  for (bool clear : {true, false}) {
    if (clear) {
      PlayerStoreProfile::ClearLoadout();
    } else {
      Prefs::SetString("Loadout", "{not json");
    }
    tw.log().Clear();
    PlayerStoreProfile::LoadLoadout();
    EXPECT_TRUE(PlayerStoreProfile::CurrentLoadout.Weapons.empty()) << clear;
    EXPECT_TRUE(tw.log().Contains(LogLevel::Warning, "Cant find saved loadout.")) << clear;
  }
}

TEST(PlayerStoreProfile, InstanceBeforeOneWokeFails) {
  TestWorld tw;
  try {
    PlayerStoreProfile::Instance();
    FAIL() << "none has woken";
  } catch (const Engine::NotInitializedError& e) {
    EXPECT_STREQ(e.what(), "PlayerStoreProfile is not initialized");
  }
  // The static Instance starts working once a component has woken in the world.
  auto* profile = Engine::GameObject::Create("Profile")->AddComponent<PlayerStoreProfile>();
  tw.Frames(1);
  EXPECT_EQ(&PlayerStoreProfile::Instance(), profile);
}

TEST(ShopManager, BoughtItemsAreReadFromTheStoredArraysByCurrency) {
  Engine::ScopedPrefs prefs;
  TestWorld tw;
  BaseProfile::StoreArray(std::vector<int>{11, -12}, "BoughtItemsKeys");
  BaseProfile::StoreArray(std::vector<int>{1, 2}, "BoughtItemsValues");
  // No value array is stored for gems, which gives the missing-count case checked below.
  BaseProfile::StoreArray(std::vector<int>{21}, "GemsBoughtItemsKeys");
  ShopManager::LoadBoughtItems();
  EXPECT_EQ(ShopManager::BoughtItemsCoins, (std::map<int, int>{{11, 1}, {-12, 2}}));
  // Keys without counts count 0, and are still owned.
  EXPECT_EQ(ShopManager::BoughtItemsGems, (std::map<int, int>{{21, 0}}));
  auto* item = Engine::GameObject::Create("Item")->AddComponent<Game::Items::GameItem>();
  struct Case {
    int id;
    bool gems;
    bool bought;
  } cases[] = {{11, false, true}, {11, true, false}, {21, true, true}, {21, false, false}, {-12, false, true}};
  // The gemPrice flag picks the map to search, so id 11, bought with coins, counts as owned only
  // when the flag is false, and id 21 only when it is true.
  for (const Case& c : cases) {
    item->ID = c.id;
    item->ShopVariables.gemPrice = c.gems;
    EXPECT_EQ(ShopManager::BoughtAlredy(item), c.bought) << c.id << c.gems;
  }
  EXPECT_FALSE(ShopManager::BoughtAlredy(nullptr));
  // These maps outlive the test's world, so they are emptied to keep later tests from seeing the
  // items.
  ShopManager::BoughtItemsCoins.clear();
  ShopManager::BoughtItemsGems.clear();
}
