/*
 * Checks how relations between factions are cleared, looked up and graded. A lookup tries its
 * rules in order, and a pair that reaches the end without a record gets one, so asking changes the
 * manager's lists and later assertions depend on the questions before them. The player's standing
 * is a number kept per faction and read as one of three categories, while pairs of other factions
 * hold a category directly.
 */
#include "game/characters/factions/FactionsManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/storage/PreferenceStore.h"
#include "game/foundation/profile/BaseProfile.h"
#include "tests/support/TestWorld.h"

using Game::Character::FactionsManager;

TEST(FactionsManager, ClearingThePlayerRelationsEmptiesBothStoredArrays) {
  Engine::ScopedPrefs prefs;
  BaseProfile::StoreArray(std::vector<int>{3, 5}, "PlayerRelationsFactions");
  BaseProfile::StoreArray(std::vector<float>{-4, 12}, "PlayerRelationsValues");
  FactionsManager::ClearPlayerRelations();
  EXPECT_EQ(BaseProfile::ResolveArray<int>("PlayerRelationsFactions"), std::nullopt);
  EXPECT_EQ(BaseProfile::ResolveArray<float>("PlayerRelationsValues"), std::nullopt);
  // Array elements sit under keys of their own, the name followed by the index, so leftovers are
  // looked for one by one.
  EXPECT_FALSE(Engine::Prefs::HasKey("PlayerRelationsFactions1"));
  EXPECT_FALSE(Engine::Prefs::HasKey("PlayerRelationsValues0"));
}

namespace {
using Game::Character::Faction;
using Game::Character::NpcRelations;
using Game::Character::PlayerRelations;
using Game::Character::Relations;
}  // namespace

TEST(FactionsManager, RelationsFollowTheFirstRuleThatApplies) {
  Engine::Testing::TestWorld tw;
  auto* m = Engine::GameObject::Create("Factions")->AddComponent<FactionsManager>();
  m->PlayerDefaultRelations = {PlayerRelations{Faction::Gang, -12}, PlayerRelations{Faction::Civilian, 10}};
  m->NpcRelationsList = {NpcRelations{Faction::Police, Faction::Civilian, Relations::Friendly},
                         NpcRelations{Faction::Gang, Faction::Police, Relations::Hostile}};
  // Must follow the assignment of PlayerDefaultRelations, from which the player's records are
  // filled.
  m->LoadDefaultFactionsValues();
  struct Case {
    Faction entity, target;
    Relations expected;
  } cases[] = {
      {Faction::Police, Faction::Police, Relations::Friendly},
      {Faction::NoneFaction, Faction::Police, Relations::Neutral},
      {Faction::Police, Faction::NoneFaction, Relations::Neutral},
      {Faction::Player, Faction::Gang, Relations::Hostile},
      {Faction::Gang, Faction::Player, Relations::Hostile},
      {Faction::Civilian, Faction::Player, Relations::Friendly},
      {Faction::Player, Faction::Police, Relations::Neutral},
      {Faction::Civilian, Faction::Police, Relations::Friendly},
      {Faction::Police, Faction::Gang, Relations::Hostile},
      {Faction::Mafia, Faction::Yakuza, Relations::Neutral},
  };
  // Police to Gang finds the record listed as Gang, Police, so a pair matches in either order.
  // Mafia to Yakuza has no record, which is why the list grows from 2 to 3.
  for (const Case& c : cases)
    EXPECT_EQ(m->GetRelations(c.entity, c.target), c.expected)
        << static_cast<int>(c.entity) << " to " << static_cast<int>(c.target);
  // The pair first asked about is kept as Neutral; the unknown player record was made at 0.
  ASSERT_EQ(m->NpcRelationsList.size(), 3u);
  EXPECT_EQ(m->NpcRelationsList.back().FirstFaction, Faction::Mafia);
  EXPECT_FLOAT_EQ(m->GetPlayerRelationsValue(Faction::Police), 0);
  EXPECT_FLOAT_EQ(m->GetPlayerRelationsValue(Faction::Gang), -12);
  // A second load keeps the records there are.
  m->FindPlayerRelations(Faction::Gang).ChangeRelationValue(3);
  m->LoadDefaultFactionsValues();
  // -12 + 3 = -9 lies between the boundaries -10 and 10, hence Neutral; taking the defaults again
  // would bring back -12 and Hostile.
  EXPECT_FLOAT_EQ(m->GetPlayerRelationsValue(Faction::Gang), -9);
  EXPECT_EQ(m->GetPlayerRelations(Faction::Gang), Relations::Neutral);
}

TEST(FactionsManager, ThePlayersStandingHasTwoBoundariesAndThreeStoredCategories) {
  PlayerRelations r;
  // Both boundaries belong to the outer category: -10 is already Hostile and 10 already Friendly.
  const std::pair<float, Relations> cases[] = {
      {-10, Relations::Hostile}, {-9.99f, Relations::Neutral}, {9.99f, Relations::Neutral}, {10, Relations::Friendly}};
  for (const auto& [value, expected] : cases) {
    r.RelationValue = value;
    EXPECT_EQ(r.CurrentRelations(), expected) << value;
  }
  // Setting a category stores its boundary value, or 0 for Neutral, so reading it back gives the
  // same category.
  r.SetCurrentRelations(Relations::Hostile);
  EXPECT_FLOAT_EQ(r.RelationValue, -10);
  r.SetCurrentRelations(Relations::Neutral);
  EXPECT_FLOAT_EQ(r.RelationValue, 0);
  r.SetCurrentRelations(Relations::Friendly);
  EXPECT_FLOAT_EQ(r.RelationValue, 10);
}

TEST(FactionsManager, InstanceWithoutAManagerThrowsItsText) {
  Engine::Testing::TestWorld tw;
  try {
    FactionsManager::Instance();
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "FactionsManager is not initialized");
  }
}
