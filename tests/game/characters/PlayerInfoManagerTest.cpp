/*
 * Exercises the player's counters through their whole life: loaded from the preference store when
 * the manager wakes, changed in memory within a range, and written back. Small changes stay in
 * memory until a threshold, a scene change, a pause, a quit or the pause panel brings a write, so
 * the tests compare the live value with the stored one. Scene loads also decide whether running
 * totals count and how long listeners live. Values that the manager is meant to load must be
 * stored before it is created.
 */
#include "game/characters/player/PlayerInfoManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/storage/PreferenceStore.h"
#include "game/foundation/profile/BaseProfile.h"
#include "game/ui/UIGame.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;
using Game::Character::PlayerInfoManager;
using Game::Character::PlayerInfoType;

namespace {

// The stored int of a counter, or -999 when nothing readable is stored.
int Stored(PlayerInfoType type) {
  // Reads the store rather than the manager, so a counter not yet written shows its old value. The
  // values expected in these tests are 0 or more, so -999 cannot pass for one.
  try {
    return BaseProfile::GetValue<int>(PlayerInfoManager::KeyOf(type));
  } catch (const BaseProfile::NullValueStoredExeption&) {
    return -999;
  }
}

// The manager is created by Make and not by the constructor, which lets a test fill the store
// first or run with no manager at all.
class PlayerInfoManagerTest : public ::testing::Test {
 protected:
  PlayerInfoManagerTest() {
    tw_.world().RegisterScene("Menu", 1, [](Scene&) {});
    tw_.world().RegisterScene("Game", 2, [](Scene&) {});
    tw_.world().RegisterScene("Other", 3, [](Scene&) {});
  }

  PlayerInfoManager& Make() {
    manager_ = GameObject::Create("PlayerInfoManager")->AddComponent<PlayerInfoManager>();
    return *manager_;
  }
  void Load(const char* scene) {
    SceneManager::LoadScene(scene);
    tw_.Frames(1);
  }

  // Members are destroyed in reverse order, so the world and its manager go down while the scoped
  // preferences are still in place.
  ScopedPrefs prefs_;
  TestWorld tw_;
  PlayerInfoManager* manager_ = nullptr;
};

TEST_F(PlayerInfoManagerTest, CountersStartAtTheirTemplatesAndStoreThemUnderTheirNames) {
  PlayerInfoManager& m = Make();
  EXPECT_EQ(PlayerInfoManager::Instance(), &m);
  EXPECT_EQ(PlayerInfoManager::Level(), 1);
  EXPECT_EQ(PlayerInfoManager::Money(), 0);
  EXPECT_EQ(m.GetMaxValue(PlayerInfoType::Money), 2147000000);
  EXPECT_EQ(m.GetMaxValue(PlayerInfoType::VipLvL), 10);
  EXPECT_EQ(PlayerInfoManager::KeyOf(PlayerInfoType::VipLvL), "VipLvLPlayerInfo");
  // Nothing has been set yet, so waking alone writes the start values. The stored text is JSON
  // that carries the type beside the value.
  EXPECT_EQ(Prefs::GetString("LvLPlayerInfo"), R"({"$content":1,"$type":"System.Int32"})");
  EXPECT_EQ(Stored(PlayerInfoType::TotalTimeInGame), 0);
}

TEST_F(PlayerInfoManagerTest, ChangesAreClampedIntoTheRange) {
  struct Case {
    int start;
    int change;
    int expected;
  };
  // 2146999500 + 1000000 is 2147999500, past the largest int 2147483647, and the third row goes
  // further still, so the sum must not be formed in an int before the clamp. The last row adds the
  // smallest int, written as a difference because 2147483648 does not fit an int.
  const Case cases[] = {
      {2147000000 - 500, 1000, 2147000000},
      {2147000000 - 500, 1000000, 2147000000},
      {2147000000, 2147483647, 2147000000},
      {300, -500, 0},
      {0, -2147483647 - 1, 0},
  };
  PlayerInfoManager& m = Make();
  for (const auto& c : cases) {
    PlayerInfoManager::SetMoney(c.start);
    m.ChangeInfoValue(PlayerInfoType::Money, c.change, false);
    EXPECT_EQ(PlayerInfoManager::Money(), c.expected) << c.start << " + " << c.change;
  }
  PlayerInfoManager::SetTotalSpentMoney(-5000000);
  EXPECT_EQ(PlayerInfoManager::TotalSpentMoney(), -1000000);
  PlayerInfoManager::SetLevel(0);
  EXPECT_EQ(PlayerInfoManager::Level(), 1);
}

TEST_F(PlayerInfoManagerTest, TheVipBonusAddsItsPercentagePerLevel) {
  PlayerInfoManager& m = Make();
  PlayerInfoManager::SetVipLevel(3);
  // Level 3 at 10 percent per level gives 30, so 100 becomes 130, and the last change reported
  // includes the bonus. For experience a level is worth 20 percent.
  EXPECT_EQ(m.GetVipMult(PlayerInfoType::Money), 30.0f);
  m.ChangeInfoValue(PlayerInfoType::Money, 100, true);
  EXPECT_EQ(PlayerInfoManager::Money(), 130);
  EXPECT_EQ(m.Item(PlayerInfoType::Money).GetLastValueChange(), 130);
  m.ChangeInfoValue(PlayerInfoType::Money, 100, false);
  EXPECT_EQ(PlayerInfoManager::Money(), 230);
  PlayerInfoManager::SetVipLevel(2);
  m.ChangeInfoValue(PlayerInfoType::Experience, 100, true);
  EXPECT_EQ(PlayerInfoManager::Experience(), 140);
  // Truncated toward zero: 7 + 7 x 40 / 100 = 9.8.
  m.ChangeInfoValue(PlayerInfoType::Experience, 7, true);
  EXPECT_EQ(PlayerInfoManager::Experience(), 149);
}

TEST_F(PlayerInfoManagerTest, StoredValuesLoadClampedIntoTheRange) {
  BaseProfile::StoreValue(0, "LvLPlayerInfo");
  BaseProfile::StoreValue(12, "VipLvLPlayerInfo");
  BaseProfile::StoreValue(50000, "MoneyPlayerInfo");
  Prefs::SetString("GemsPlayerInfo", "broken");
  PlayerInfoManager& m = Make();
  EXPECT_EQ(PlayerInfoManager::Level(), 1);
  EXPECT_EQ(PlayerInfoManager::VipLevel(), 10);
  EXPECT_EQ(PlayerInfoManager::Money(), 50000);
  // Text that cannot be read gives the start value 0, which is also written over it; otherwise
  // Stored would return -999.
  EXPECT_EQ(PlayerInfoManager::Gems(), 0);
  EXPECT_EQ(Stored(PlayerInfoType::Gems), 0);
  // The start value counts as the last one written.
  EXPECT_EQ(m.Item(PlayerInfoType::Money).lastSavedValue, 0);
}

TEST_F(PlayerInfoManagerTest, AThresholdWriteWaitsForARiseAboveTheLastWrittenValue) {
  Make();
  PlayerInfoManager::SetMoney(5000);
  EXPECT_EQ(Stored(PlayerInfoType::Money), 5000);
  // A fall is not written, and 5500 is only 500 above the stored 5000. 6000 is 1000 above it and
  // is written: the comparison is with the last written value, not with the 5500 held just before.
  PlayerInfoManager::SetMoney(4000);
  PlayerInfoManager::SetMoney(5500);
  EXPECT_EQ(Stored(PlayerInfoType::Money), 5000);
  PlayerInfoManager::SetMoney(6000);
  EXPECT_EQ(Stored(PlayerInfoType::Money), 6000);
  // A threshold of 1 writes every rise.
  PlayerInfoManager::SetGems(1);
  EXPECT_EQ(Stored(PlayerInfoType::Gems), 1);
  // The spent total is written at a rise of 1000: 999 stays in memory, and the next 1 completes
  // it.
  PlayerInfoManager::AddSpendMoney(999);
  EXPECT_EQ(PlayerInfoManager::TotalSpentMoney(), 999);
  EXPECT_EQ(Stored(PlayerInfoType::TotalSpentMoney), 0);
  PlayerInfoManager::AddSpendMoney(1);
  EXPECT_EQ(Stored(PlayerInfoType::TotalSpentMoney), 1000);
}

TEST_F(PlayerInfoManagerTest, ListenersHearEveryChangeInRegistrationOrder) {
  PlayerInfoManager& m = Make();
  std::vector<std::string> heard;
  m.AddOnValueChangedEvent(PlayerInfoType::Gems, [&](int v) { heard.push_back("a" + std::to_string(v)); });
  m.AddOnValueChangedEvent(PlayerInfoType::Gems, nullptr);
  m.AddOnValueChangedEvent(PlayerInfoType::Gems, [&](int v) { heard.push_back("b" + std::to_string(v)); });
  m.ChangeInfoValue(PlayerInfoType::Gems, 4, false);
  PlayerInfoManager::SetGems(1);
  PlayerInfoManager::SetMoney(3);
  // The Money change adds nothing, since a listener belongs to one counter. It is handed the new
  // value and not the difference, for falls too.
  EXPECT_EQ(heard, (std::vector<std::string>{"a4", "b4", "a1", "b1"}));
}

TEST_F(PlayerInfoManagerTest, RunningTotalsCountRequestedGainsOnceAMenuOrGameSceneLoaded) {
  Make();
  PlayerInfoManager::SetGems(10);
  PlayerInfoManager::SetMoney(10);
  EXPECT_EQ(PlayerInfoManager::AllRecievedGems(), 0);  // no scene of counters yet
  Load("Other");
  PlayerInfoManager::SetMoney(20);
  EXPECT_EQ(PlayerInfoManager::TotalReceivedMoney(), 0);

  Load("Menu");
  PlayerInfoManager::SetGems(15);
  PlayerInfoManager::SetGems(12);
  EXPECT_EQ(PlayerInfoManager::AllRecievedGems(), 5);
  PlayerInfoManager::SetMoney(300);
  PlayerInfoManager::SetMoney(-200);  // spending leaves the total alone
  EXPECT_EQ(PlayerInfoManager::Money(), 0);
  // 300 - 20 = 280; the 10 and the 20 set before the menu loaded were not counted.
  EXPECT_EQ(PlayerInfoManager::TotalReceivedMoney(), 280);
  PlayerInfoManager::SetMoney(2147000000);
  // The jump to the maximum counted as a gain too, so the total is cleared before the last step.
  // The 1000 then requested cannot raise Money, yet the total takes it in full.
  PlayerInfoManager::SetTotalReceivedMoney(0);
  Game::Character::PlayerInfoManager::Instance()->ChangeInfoValue(PlayerInfoType::Money, 1000, false);
  EXPECT_EQ(PlayerInfoManager::Money(), 2147000000);
  EXPECT_EQ(PlayerInfoManager::TotalReceivedMoney(), 1000);
}

TEST_F(PlayerInfoManagerTest, LeavingTheMenuDropsListenersAndWritesEverything) {
  PlayerInfoManager& m = Make();
  Load("Menu");
  int calls = 0;
  m.AddOnValueChangedEvent(PlayerInfoType::Money, [&](int) { ++calls; });
  PlayerInfoManager::SetMoney(400);  // below the write threshold
  EXPECT_EQ(Stored(PlayerInfoType::Money), 0);
  EXPECT_EQ(calls, 1);
  // Leaving the menu writes 400 although it is below the threshold. The later change to 500
  // reaches no listener and adds nothing to the total.
  Load("Other");
  EXPECT_EQ(Stored(PlayerInfoType::Money), 400);
  EXPECT_EQ(Stored(PlayerInfoType::TotalReceivedMoney), 400);
  PlayerInfoManager::SetMoney(500);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(PlayerInfoManager::TotalReceivedMoney(), 400);
  // The manager survived the scene change.
  EXPECT_EQ(PlayerInfoManager::Instance(), &m);

  PlayerInfoManager::SetExperience(10);
  tw_.world().ApplicationPause(false);
  EXPECT_EQ(Stored(PlayerInfoType::Experience), 0);
  tw_.world().ApplicationPause(true);
  EXPECT_EQ(Stored(PlayerInfoType::Experience), 10);
  PlayerInfoManager::SetExperience(20);
  tw_.world().ApplicationQuit();
  EXPECT_EQ(Stored(PlayerInfoType::Experience), 20);
}

TEST_F(PlayerInfoManagerTest, OpeningThePausePanelOfTheGameWritesEveryCounter) {
  Make();
  // Only "Game" hooks the pause panel; the hub must be in the scene when it has loaded.
  tw_.world().RegisterScene("Game", 2, [](Scene&) { GameObject::Create("UIGame")->AddComponent<Game::UI::UIGame>(); });
  Load("Game");
  ASSERT_NE(Game::UI::UIGame::Instance(), nullptr);
  PlayerInfoManager::SetMoney(400);  // below the write threshold
  PlayerInfoManager::SetExperience(10);
  EXPECT_EQ(Stored(PlayerInfoType::Money), 0);
  Game::UI::UIGame::Instance()->OnPausePanelOpen.Invoke();
  EXPECT_EQ(Stored(PlayerInfoType::Money), 400);
  EXPECT_EQ(Stored(PlayerInfoType::Experience), 10);
  EXPECT_EQ(Stored(PlayerInfoType::TotalReceivedMoney), 400);
}

TEST_F(PlayerInfoManagerTest, ALaterCopyDestroysItselfAndTheFirstKeepsItsState) {
  PlayerInfoManager& first = Make();
  Load("Menu");
  PlayerInfoManager::SetGems(3);
  Load("Game");
  Ref<PlayerInfoManager> second = GameObject::Create("Copy")->AddComponent<PlayerInfoManager>();
  tw_.Frames(1);
  EXPECT_FALSE(second);
  EXPECT_EQ(PlayerInfoManager::Instance(), &first);
  PlayerInfoManager::SetGems(5);
  // 3 from the menu plus 2 from the game. Counting the last gain twice would give 7, a restarted
  // total 2.
  EXPECT_EQ(PlayerInfoManager::AllRecievedGems(), 5);
}

TEST_F(PlayerInfoManagerTest, OnlyTheRegisteredManagerWritesEverything) {
  Make();
  // The copy gives way as it wakes and is gone at the end of the frame.
  auto* copy = GameObject::Create("Copy")->AddComponent<PlayerInfoManager>();
  // Puts the store at odds with memory, where Money is 0, so a write by either manager would show.
  // No frame runs before the copy is called, so it still exists.
  BaseProfile::StoreValue(77, "MoneyPlayerInfo");
  copy->SaveAllInfoValues();
  EXPECT_EQ(Stored(PlayerInfoType::Money), 77);
  PlayerInfoManager::Instance()->SaveAllInfoValues();
  EXPECT_EQ(Stored(PlayerInfoType::Money), 0);
}

TEST_F(PlayerInfoManagerTest, ClearingTheProgressKeepsTheTotalsAndGivesBackTheReceivedGems) {
  PlayerInfoManager& m = Make();
  Load("Menu");
  PlayerInfoManager::SetGems(250);
  PlayerInfoManager::SetGems(40);
  PlayerInfoManager::SetMoney(7000);
  PlayerInfoManager::SetLevel(9);
  PlayerInfoManager::SetUpgradePoints(4);
  PlayerInfoManager::AddSpendMoney(500);  // below its write threshold
  int calls = 0;
  m.AddOnValueChangedEvent(PlayerInfoType::Gems, [&](int) { ++calls; });

  PlayerInfoManager::ClearPlayerInfo();
  EXPECT_EQ(PlayerInfoManager::Gems(), 250);
  EXPECT_EQ(PlayerInfoManager::Money(), 0);
  EXPECT_EQ(PlayerInfoManager::Level(), 1);
  EXPECT_EQ(PlayerInfoManager::UpgradePoints(), 0);
  EXPECT_EQ(PlayerInfoManager::AllRecievedGems(), 250);
  EXPECT_EQ(PlayerInfoManager::TotalReceivedMoney(), 7000);
  // The store held 0 for this total before the clear, so the 500 has to come from memory.
  EXPECT_EQ(PlayerInfoManager::TotalSpentMoney(), 500);
  // Gems went from 40 to 250 without a call: clearing does not notify listeners.
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Stored(PlayerInfoType::Gems), 250);
  EXPECT_EQ(Stored(PlayerInfoType::Money), 0);
}

TEST_F(PlayerInfoManagerTest, ClearingWithoutAManagerWorksOnTheStoreAlone) {
  BaseProfile::StoreValue(250, "AllReceivedGemsPlayerInfo");
  BaseProfile::StoreValue(40, "GemsPlayerInfo");
  BaseProfile::StoreValue(9, "LvLPlayerInfo");
  BaseProfile::StoreValue(12, "TotalTimeInGamePlayerInfo");
  PlayerInfoManager::ClearPlayerInfo();
  // The stored received total replaces the 40 gems, while the level's key is removed rather than
  // set to 1.
  EXPECT_EQ(Stored(PlayerInfoType::Gems), 250);
  EXPECT_FALSE(Prefs::HasKey("LvLPlayerInfo"));
  EXPECT_EQ(Stored(PlayerInfoType::TotalTimeInGame), 12);
}

TEST_F(PlayerInfoManagerTest, StaticCountersNeedAManager) {
  try {
    PlayerInfoManager::Money();
    FAIL() << "no error";
  } catch (const NotInitializedError& e) {
    EXPECT_STREQ(e.what(), "PlayerInfoManager is not initialized");
  }
  EXPECT_THROW(PlayerInfoManager::AddSpendMoney(1), NotInitializedError);
}

TEST(PlayerInfoItem, CopiesCountTheirValueAsWritten) {
  PlayerInfoManager::InfoItem item(5, 0, 100, 2, 10);
  // 5 + 20 = 25. The copy takes over the value but neither the pending write nor the last change,
  // while the original stays due until OnValueSave.
  item.ChangeCurrentValue(20, false, 0);
  EXPECT_TRUE(item.AvaibleToSave());
  PlayerInfoManager::InfoItem copy(item);
  EXPECT_EQ(copy.Value(), 25);
  EXPECT_FALSE(copy.AvaibleToSave());
  EXPECT_EQ(copy.GetLastValueChange(), 0);
  item.OnValueSave();
  EXPECT_FALSE(item.AvaibleToSave());
  PlayerInfoManager::InfoItem plain;
  EXPECT_EQ(plain.GetMaxValue(), 1000000);
  EXPECT_EQ(plain.GetVipMult(), 1.0f);
}

}  // namespace
