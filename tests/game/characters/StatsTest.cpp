/*
 * Covers a single stat with its display and regeneration, the turning of experience into levels
 * and points, and the spending of points on stats. Experience, level and points live in the
 * PlayerInfoManager counters, so the fixture creates that manager and the event hub before a test
 * adds what uses them. An upgrade starts from the level in the preference store, writes the new
 * one there and passes it to the StatsManager, which turns levels into values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/core/Time.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/Selectable.h"
#include "game/characters/player/PlayerInfoManager.h"
#include "game/characters/stats/CharacterStat.h"
#include "game/characters/stats/CharacterStatDisplay.h"
#include "game/characters/stats/GameStat.h"
#include "game/characters/stats/LevelManager.h"
#include "game/characters/stats/StatsManager.h"
#include "game/characters/stats/UpgradeManager.h"
#include "game/foundation/managers/GameManager.h"
#include "game/foundation/profile/BaseProfile.h"
#include "game/missions/events/GameEventManager.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using namespace Game::Character::Stats;
using Engine::Testing::TestWorld;
using Game::Character::PlayerInfoManager;

namespace {

// Counts what the stat asks of its display.
class CountingDisplay : public CharacterStatDisplay {
 public:
  int draws = 0;
  std::vector<float> changes;
  void UpdateDisplayValue() override { ++draws; }
  void OnChanged(float amount) override { changes.push_back(amount); }
};

// Steps a stat from its fixed step, as the player does.
class StatOwner : public Component {
 public:
  CharacterStat stat;
  int steps = 0;
  void FixedUpdate() override {
    ++steps;
    stat.DoFixedUpdate();
  }
};

class StatsTest : public ::testing::Test {
 protected:
  StatsTest() {
    // With a fixed step of 0.02 s, a frame of the same length runs one step, on which the
    // regeneration figures rest.
    Time::SetFixedDeltaTime(0.02f);
    GameObject::Create("PlayerInfoManager")->AddComponent<PlayerInfoManager>();
    GameObject::Create("GameEventManager")->AddComponent<Game::GlobalComponent::GameEventManager>();
  }

  ScopedPrefs prefs_;
  TestWorld tw_;
};

TEST_F(StatsTest, ChangesClampIntoTheRangeButATwoArgumentSetupDoesNot) {
  struct Case {
    float start, max, change, expected;
  };
  // With a max of -5, 20 + 10 has to end at 0: the lower bound wins over the upper one.
  for (const Case& c : std::vector<Case>{{20, 100, -30, 0}, {20, 100, 500, 100}, {20, -5, 10, 0}, {50, 100, 25, 75}}) {
    CharacterStat stat;
    stat.Max = c.max;
    stat.Current = c.start;
    stat.Change(c.change);
    EXPECT_FLOAT_EQ(stat.Current, c.expected) << c.start << " + " << c.change << " of " << c.max;
  }
  CharacterStat stat;
  stat.Setup(150, 100);
  EXPECT_FLOAT_EQ(stat.Current, 150);
  // Even a change of 0 applies the clamp and pulls 150 down to 100.
  stat.Change(0);
  EXPECT_FLOAT_EQ(stat.Current, 100);
  // A max of 0 or less leaves the old one.
  stat.Setup(10, -1);
  EXPECT_FLOAT_EQ(stat.Max, 100);
  // Without arguments Setup fills the stat to its maximum, here from 10 to 100.
  stat.Setup();
  EXPECT_FLOAT_EQ(stat.Current, 100);
}

TEST_F(StatsTest, TheDisplayShowsTheClampedValueAndBlinksOnlyOnChange) {
  auto* display = GameObject::Create("Bar")->AddComponent<CountingDisplay>();
  CharacterStat stat;
  stat.StatDisplay = display;
  stat.Setup(150, 120);
  EXPECT_FLOAT_EQ(display->max, 120);
  EXPECT_FLOAT_EQ(display->current, 120);  // the display never shows more than its max
  stat.SetAmount(-30);
  stat.Set(10);
  // Setup, SetAmount and Set redraw without calling OnChanged; Change does call it, with the
  // signed amount it was given.
  EXPECT_TRUE(display->changes.empty());
  stat.Change(-4);
  EXPECT_EQ(display->changes, std::vector<float>{-4});
  EXPECT_FLOAT_EQ(display->current, 6);
  EXPECT_EQ(display->draws, 4);
}

TEST_F(StatsTest, RegenerationFollowsTheRateAndRefreshesTheDisplayOnceASecond) {
  auto* display = GameObject::Create("Bar")->AddComponent<CountingDisplay>();
  auto* owner = GameObject::Create("Owner")->AddComponent<StatOwner>();
  CharacterStat& stat = owner->stat;
  stat.StatDisplay = display;
  stat.Max = 100;
  stat.Current = 10;
  stat.RegenPerSecond = 2;
  tw_.Frames(1, 0.02f);
  ASSERT_EQ(owner->steps, 1);
  // 2 per second x 0.02 s = 0.04 for one step.
  EXPECT_NEAR(stat.Current, 10.04f, 1e-5);
  EXPECT_EQ(display->draws, 1);  // the first tick draws at once
  // 48 more steps make 0.96 s, short of the one-second refresh, though the value itself rises at
  // every step.
  tw_.Frames(48, 0.02f);
  EXPECT_EQ(display->draws, 1);
  tw_.Frames(3, 0.02f);  // a second after the first draw (give or take the rounding of 50 steps)
  EXPECT_EQ(display->draws, 2);
  // The step follows the new rate at once: 4 x 0.02 = 0.08.
  stat.RegenPerSecond = 4;
  const float before = stat.Current;
  tw_.Frames(1, 0.02f);
  EXPECT_NEAR(stat.Current - before, 0.08f, 1e-4);
  EXPECT_NEAR(stat.RegenModifier(), 0.08f, 1e-6);
  // Past the maximum by less than a step, then back to it.
  stat.Current = 99.99f;
  // 99.99 + 0.08 = 100.07: a stat below its maximum gets the full step unclamped, and the next
  // step sets it back to 100.
  tw_.Frames(1, 0.02f);
  EXPECT_GT(stat.Current, 100);
  tw_.Frames(1, 0.02f);
  EXPECT_FLOAT_EQ(stat.Current, 100);
}

TEST_F(StatsTest, TheExperienceCurveTruncatesAtEveryStep) {
  auto* levels = GameObject::Create("LevelManager")->AddComponent<LevelManager>();
  // Each level multiplies the cost by 1.1 and drops the fraction before the next one: 1331 becomes
  // 1464.1 and is kept as 1464.
  EXPECT_EQ(levels->CalculateExpForLvl(0, 1000), 1000);
  EXPECT_EQ(levels->CalculateExpForLvl(1, 1000), 1100);
  EXPECT_EQ(levels->CalculateExpForLvl(2, 1000), 1210);
  EXPECT_EQ(levels->CalculateExpForLvl(3, 1000), 1331);
  EXPECT_EQ(levels->CalculateExpForLvl(4, 1000), 1464);
  EXPECT_EQ(levels->CalculateExpForLvl(3, 7), 7);  // 7.7 truncates back to 7 each time
  EXPECT_EQ(levels->ExpForNextLevel, 1100);        // at level 1 on waking
}

TEST_F(StatsTest, ExperienceTurnsIntoLevelsAndPoints) {
  LogCapture log;
  Game::Managers::GameManager::ShowDebugs = true;
  auto* levels = GameObject::Create("LevelManager")->AddComponent<LevelManager>();
  int actions = 0;
  levels->OnLevelUpAction = [&] { ++actions; };
  PlayerInfoManager::SetExperience(1000);
  levels->AddExperience(300, false);
  EXPECT_EQ(PlayerInfoManager::Level(), 2);
  EXPECT_EQ(PlayerInfoManager::Experience(), 200);
  EXPECT_EQ(PlayerInfoManager::UpgradePoints(), 1);
  EXPECT_EQ(levels->ExpForNextLevel, 1210);
  EXPECT_TRUE(log.Contains("new lvl: 2"));
  EXPECT_TRUE(log.Contains(LogLevel::Debug, "level 2 reached"));

  PlayerInfoManager::SetLevel(1);
  PlayerInfoManager::SetExperience(0);
  PlayerInfoManager::SetUpgradePoints(0);
  // The manager holds the next cost apart from the counters, so it is put back to the level 1 cost
  // by hand.
  levels->ExpForNextLevel = 1100;
  // 5000 - 1100 - 1210 - 1331 = 1359, less than 1464, so one gain brings three levels and three
  // points. With the level gained earlier, the action has run 4 times.
  levels->AddExperience(5000, false);
  EXPECT_EQ(PlayerInfoManager::Level(), 4);
  EXPECT_EQ(PlayerInfoManager::Experience(), 1359);
  EXPECT_EQ(PlayerInfoManager::UpgradePoints(), 3);
  EXPECT_EQ(levels->ExpForNextLevel, 1464);
  EXPECT_EQ(actions, 4);
  Game::Managers::GameManager::ShowDebugs = false;
}

TEST_F(StatsTest, TheVipBonusAppliesToTheGainOnly) {
  auto* levels = GameObject::Create("LevelManager")->AddComponent<LevelManager>();
  PlayerInfoManager::SetVipLevel(5);  // experience factor 20: +100 %
  PlayerInfoManager::SetExperience(1000);
  levels->AddExperience(300, true);  // 600 arrives, 500 carries over without a second bonus
  EXPECT_EQ(PlayerInfoManager::Level(), 2);
  // 1000 + 600 - 1100 = 500; doubling the remainder again would give 1000.
  EXPECT_EQ(PlayerInfoManager::Experience(), 500);
}

TEST_F(StatsTest, ALevelThatCostsNothingEndsTheGainWithAnError) {
  LogCapture log;
  auto* levels = GameObject::Create("LevelManager")->AddComponent<LevelManager>();
  // Later costs are worked up from the first, so all of them are 0 and paying for levels would not
  // use up the experience. ExpForNextLevel was already worked out on waking and must be zeroed as
  // well.
  levels->ExpForFirstLevel = 0;
  levels->ExpForNextLevel = 0;
  levels->AddExperience(10, false);
  EXPECT_EQ(PlayerInfoManager::Level(), 1);
  EXPECT_EQ(PlayerInfoManager::Experience(), 10);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(StatsTest, ALevelUpNeedsTheEventHub) {
  auto* levels = GameObject::Create("LevelManager")->AddComponent<LevelManager>();
  DestroyImmediate(FindObjectOfType<Game::GlobalComponent::GameEventManager>()->gameObject());
  EXPECT_THROW(
      {
        try {
          levels->LevelUp();
        } catch (const NotInitializedError& e) {
          EXPECT_STREQ(e.what(), "GameEventManager is not initialized");
          // The text is checked inside and the exception passed on unchanged, since EXPECT_THROW
          // looks at the type only.
          throw;
        }
      },
      NotInitializedError);
}

class UpgradeTest : public StatsTest {
 protected:
  UpgradeTest() {
    manager_ = GameObject::Create("UpgradePanel")->AddComponent<UpgradeManager>();
    element_ = GameObject::Create("StaminaButton")->AddComponent<UpgradeElement>();
    element_->stat = StatsList::Stamina;
    auto* bar = GameObject::Create("Progress")->AddComponent<Slider>();
    // Six values stand for levels 0 to 5, so the bar ends at 5.
    bar->SetMaxValue(5);
    element_->progressBar = bar;
    stats_.upgradeValues = {{"Stamina", StatsList::Stamina, {100, 120, 140, 160, 180, 200}, 0}};
    stats_.Init();
  }

  StatsManager stats_;
  UpgradeManager* manager_ = nullptr;
  UpgradeElement* element_ = nullptr;
};

TEST_F(UpgradeTest, APointRaisesTheStatStoresItAndRefillsTheStamina) {
  PlayerInfoManager::SetUpgradePoints(2);
  stats_.stamina.Set(10);
  // One point takes the level from 0 to 1, and entry 1 of the table is 120. The maximum rises to
  // it, and the current value goes from 10 straight to the new maximum.
  manager_->Upgrade(*element_);
  EXPECT_EQ(PlayerInfoManager::UpgradePoints(), 1);
  EXPECT_EQ(BaseProfile::GetValue<int>("Stamina"), 1);
  EXPECT_EQ(stats_.upgradeValues[0].SpentPoints, 1);
  EXPECT_FLOAT_EQ(stats_.stamina.Current, 120);
  EXPECT_FLOAT_EQ(stats_.stamina.Max, 120);
  EXPECT_FLOAT_EQ(stats_.stamina.RegenPerSecond, 2);  // 120 over 60 s
  EXPECT_FLOAT_EQ(element_->progressBar->Value(), 1);

  // A second manager reads the stored level.
  StatsManager other;
  other.upgradeValues = stats_.upgradeValues;
  // The copied entry already holds 1; clearing it means that the 1 seen after Init must come from
  // the store.
  other.upgradeValues[0].SpentPoints = 0;
  other.Init();
  EXPECT_EQ(StatsManager::Instance(), &stats_);
  EXPECT_EQ(other.upgradeValues[0].SpentPoints, 1);
}

TEST_F(UpgradeTest, TheGateRefusesWithoutPointsAtTheTopOrBelowTheLevel) {
  LogCapture log;
  Game::Managers::GameManager::ShowDebugs = true;
  // Entry n of the gate is the player level needed to leave stat level n, and the last entry holds
  // for higher stat levels: {1, 3, 5} asks for 3 at stat level 1 and for 5 at 3 and 4. A null
  // message means the log is not checked.
  struct Case {
    const char* name;
    int points, storedLevel, playerLevel;
    std::vector<int> gate;
    bool raises;
    const char* message;
  };
  const char* kNoPoint = "Not enught upgrade points or not Enough Level For Stat Uping";
  for (const Case& c : std::vector<Case>{
           {"no point", 0, 0, 1, {}, false, kNoPoint},
           {"top level", 1, 5, 1, {}, false, "max lvl for this stat"},
           {"below the gate", 1, 1, 2, {1, 3, 5}, false, kNoPoint},
           {"at the gate", 1, 1, 3, {1, 3, 5}, true, nullptr},
           {"past the last entry", 1, 4, 5, {1, 3, 5}, true, nullptr},
           {"short table", 1, 3, 4, {1, 3, 5}, false, kNoPoint},
       }) {
    // Without this a message from an earlier row could satisfy a later one.
    log.Clear();
    StatsManager::SaveStat(StatsList::Stamina, c.storedLevel);
    PlayerInfoManager::SetUpgradePoints(c.points);
    PlayerInfoManager::SetLevel(c.playerLevel);
    manager_->LevelPerStatLevel = c.gate;
    manager_->Upgrade(*element_);
    EXPECT_EQ(StatsManager::GetStat(StatsList::Stamina), c.storedLevel + (c.raises ? 1 : 0)) << c.name;
    EXPECT_EQ(PlayerInfoManager::UpgradePoints(), c.points - (c.raises ? 1 : 0)) << c.name;
    if (c.message) {
      EXPECT_TRUE(log.Contains(c.message)) << c.name;
    }
  }
  Game::Managers::GameManager::ShowDebugs = false;
}

TEST_F(StatsTest, TheLastListedEntryOfAStatWinsAndAnUnlistedOneReadsZero) {
  StatsManager stats;
  stats.upgradeValues = {{"a", StatsList::Health, {1, 2, 3, 4, 5, 6}, 0},
                         {"b", StatsList::Health, {7, 8, 9, 10, 11, 12}, 2}};
  // Entry b has 2 points spent, so its third value, 9, is used; entry a would give 1.
  EXPECT_FLOAT_EQ(stats.GetPlayerStat(StatsList::Health), 9);
  // This lookup leaves the store alone, unlike GetStat below.
  EXPECT_FLOAT_EQ(stats.GetPlayerStat(StatsList::CarHealth), 0);
  // An absent level is stored as 0 once read.
  EXPECT_FALSE(BaseProfile::HasKey("CarHealth"));
  EXPECT_EQ(StatsManager::GetStat(StatsList::CarHealth), 0);
  EXPECT_TRUE(BaseProfile::HasKey("CarHealth"));
}

TEST_F(StatsTest, ASecondGameStatDestroysItsObjectAndTheFirstSurvivesSceneLoads) {
  tw_.world().RegisterScene("Next", 1, [](Scene&) {});
  auto* first = GameObject::Create("GameStat")->AddComponent<GameStat>();
  // Held as a reference to the GameObject, since the whole object goes and not just the component.
  Ref<GameObject> copy = GameObject::Create("GameStat2");
  copy->AddComponent<GameStat>();
  tw_.Frames(1);
  EXPECT_FALSE(copy);
  EXPECT_EQ(GameStat::instance(), first);
  EXPECT_EQ(first->ragdollName.getHipsTransform, "metarig/mixamorig:Hips");
  SceneManager::LoadScene("Next");
  tw_.Frames(2);
  EXPECT_EQ(GameStat::instance(), first);
}

}  // namespace
