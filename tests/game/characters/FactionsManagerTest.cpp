#include "game/characters/factions/FactionsManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/storage/PreferenceStore.h"
#include "game/foundation/profile/BaseProfile.h"

using Game::Character::FactionsManager;

TEST(FactionsManager, ClearingThePlayerRelationsEmptiesBothStoredArrays) {
  Engine::ScopedPrefs prefs;
  BaseProfile::StoreArray(std::vector<int>{3, 5}, "PlayerRelationsFactions");
  BaseProfile::StoreArray(std::vector<float>{-4, 12}, "PlayerRelationsValues");
  FactionsManager::ClearPlayerRelations();
  EXPECT_EQ(BaseProfile::ResolveArray<int>("PlayerRelationsFactions"), std::nullopt);
  EXPECT_EQ(BaseProfile::ResolveArray<float>("PlayerRelationsValues"), std::nullopt);
  EXPECT_FALSE(Engine::Prefs::HasKey("PlayerRelationsFactions1"));
  EXPECT_FALSE(Engine::Prefs::HasKey("PlayerRelationsValues0"));
}
