/*
 * Runs the one-time migration of old saves against a preference file on disk. Each test writes
 * some stored values, lets Run start the component for one frame, then checks the player's totals,
 * the label text and the keys left in the store. The outcome depends on the stored version key:
 * equal to the component's means no work, absent with no old progress means just writing it, and
 * an older one means a wipe with rescaled money and experience.
 */
#include "game/ui/menus/SyncStoredData.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/storage/PreferenceStore.h"
#include "engine/ui/RectTransform.h"
#include "game/characters/player/PlayerInfoManager.h"
#include "game/foundation/profile/BaseProfile.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;
using Game::Character::PlayerInfoManager;

namespace {

class SyncStoredDataTest : public ::testing::Test {
 protected:
  SyncStoredDataTest() : prefs_(PreferenceStore::Open(dir_ / "prefs.sqlite")) {}

  // The migration component as a scene sets it up, run through its start.
  SyncStoredData& Run(bool work = true) {
    // A second Run in the same test reuses the existing player manager, so totals set between the
    // two runs are kept.
    if (!PlayerInfoManager::Instance()) GameObject::Create("PlayerInfoManager")->AddComponent<PlayerInfoManager>();
    auto* sync = GameObject::Create("SyncStoredData")->AddComponent<SyncStoredData>();
    // The fields are filled before the frame below, because the component reads them when it
    // starts.
    sync->work = work;
    sync->VersionKey = "2";
    sync->MoneyExchangeRate = 0.5f;
    sync->ExpExchangeRate = 0.25f;
    sync->Panel = RectTransform::Create("Panel")->gameObject();
    sync->debug = RectTransform::Create("Label", sync->Panel->transform())->gameObject()->AddComponent<Text>();
    tw_.Frames(1);
    return *sync;
  }
  void Reopen() {
    // Swapping in a memory store and dropping the one returned releases the file store before the
    // same file is opened again. What is read afterwards comes from disk, so unsaved values would
    // show up as missing.
    Prefs::SetCurrent(PreferenceStore::InMemory()).reset();
    Prefs::SetCurrent(PreferenceStore::Open(dir_ / "prefs.sqlite"));
  }
  // The fallback of -999 tells a missing key from a stored 0.
  static int StoredInt(const char* key) { return BaseProfile::ResolveValue(key, -999); }

  // The order matters: the directory must exist before the store opens a file in it, and must
  // outlive that store when members are destroyed in reverse.
  TestSupport::TempDir dir_;
  ScopedPrefs prefs_;
  TestWorld tw_;
};

TEST_F(SyncStoredDataTest, AMatchingVersionKeyChangesNothing) {
  Prefs::SetString("VersionKey", "2");
  BaseProfile::StoreValue(3, "Health");
  BaseProfile::StoreValue(5000, "MoneyPlayerInfo");
  SyncStoredData& sync = Run();
  EXPECT_EQ(sync.debug->text, "User already have version actual key");
  EXPECT_EQ(StoredInt("Health"), 3);
  EXPECT_EQ(PlayerInfoManager::Money(), 5000);
  // Reading an absent weapon flag stores false under its name, so a missing key shows that the old
  // weapons were not even looked at.
  EXPECT_FALSE(Prefs::HasKey("Glock"));

  // The panel goes 5 s after the start.
  tw_.Seconds(4.8f);
  EXPECT_TRUE(sync.Panel->ActiveSelf());
  // 4.8 s plus 0.4 s makes 5.2 s, just past the limit.
  tw_.Seconds(0.4f);
  EXPECT_FALSE(sync.Panel->ActiveSelf());
}

TEST_F(SyncStoredDataTest, ANewPlayerGetsTheVersionKeyAndKeepsLaterProgress) {
  // Health alone does not count as old progress: with no money, weapons or experience there is
  // nothing to convert, and the value survives.
  BaseProfile::StoreValue(2, "Health");
  SyncStoredData& first = Run();
  EXPECT_EQ(first.debug->text, "");
  EXPECT_EQ(StoredInt("Health"), 2);
  EXPECT_EQ(first.WeaponsNames.size(), 30u);
  Reopen();
  EXPECT_EQ(Prefs::GetString("VersionKey"), "2");

  // The next start, after the player earned money and experience, is no migration.
  PlayerInfoManager::SetMoney(5000);
  PlayerInfoManager::SetExperience(1200);
  SyncStoredData& second = Run();
  EXPECT_EQ(second.debug->text, "User already have version actual key");
  EXPECT_EQ(PlayerInfoManager::Money(), 5000);
  EXPECT_EQ(PlayerInfoManager::Experience(), 1200);
  EXPECT_EQ(StoredInt("Health"), 2);
}

TEST_F(SyncStoredDataTest, OldMoneyWeaponsAndExperienceAreRescaledAfterAWipe) {
  Prefs::SetString("VersionKey", "1");
  BaseProfile::StoreValue(true, "Glock");
  BaseProfile::StoreValue(true, "Minigun");
  BaseProfile::StoreValue(false, "Uzi");
  BaseProfile::StoreValue(3, "Health");
  BaseProfile::StoreValue(2000, "ExperiencePlayerInfo");
  BaseProfile::StoreValue(4, "UpgradePointsPlayerInfo");
  BaseProfile::StoreValue(8, "QualityLevel");

  SyncStoredData& sync = Run();
  // No money is stored, so the 6000 comes from the two weapons flagged true; Uzi is false and adds
  // nothing. At a rate of 0.5 that gives 3000, and 2000 experience at 0.25 gives 500.
  EXPECT_EQ(sync.currentMoney, 6000);
  EXPECT_EQ(sync.newMoney, 3000);
  EXPECT_EQ(sync.newExp, 500);
  EXPECT_EQ(sync.debug->text, "old money 6000, new money 3000 \n old exp 2000, new exp 500");
  EXPECT_EQ(PlayerInfoManager::Money(), 3000);
  EXPECT_EQ(PlayerInfoManager::Experience(), 500);
  EXPECT_EQ(PlayerInfoManager::UpgradePoints(), 4);

  // Durable at once, the experience below its write threshold too.
  Reopen();
  EXPECT_EQ(Prefs::GetString("VersionKey"), "2");
  EXPECT_EQ(StoredInt("MoneyPlayerInfo"), 3000);
  EXPECT_EQ(StoredInt("ExperiencePlayerInfo"), 500);
  EXPECT_EQ(StoredInt("UpgradePointsPlayerInfo"), 4);
  // Health and the weapon flags go with the wipe, while upgrade points and the quality level are
  // carried over unchanged.
  EXPECT_FALSE(Prefs::HasKey("Health"));
  EXPECT_FALSE(Prefs::HasKey("Glock"));
  EXPECT_EQ(StoredInt("QualityLevel"), 8);
}

TEST_F(SyncStoredDataTest, SwitchedOffItReadsAndWritesNothing) {
  BaseProfile::StoreValue(5000, "MoneyPlayerInfo");
  SyncStoredData& sync = Run(false);
  EXPECT_FALSE(Prefs::HasKey("VersionKey"));
  EXPECT_FALSE(Prefs::HasKey("Glock"));
  EXPECT_EQ(sync.currentMoney, 0);
  // Longer than the 5 s after which a working component hides its panel, so the panel staying on
  // shows that no countdown was started.
  tw_.Seconds(6);
  EXPECT_TRUE(sync.Panel->ActiveSelf());
}

}  // namespace
