/*
 * Stores two completed hints and a true skip flag, clears the hints, then expects the array to
 * read back as absent with its first element's key gone, while the skip flag keeps its value.
 */
#include "game/missions/training/TrainingManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/storage/PreferenceStore.h"
#include "game/foundation/profile/BaseProfile.h"

using Game::GlobalComponent::Training::TrainingManager;

TEST(TrainingManager, ClearingTheCompletedHintsLeavesAnEmptyStoredList) {
  Engine::ScopedPrefs prefs;
  BaseProfile::StoreLastElementOfArray(std::string("Jump"), "CompletedTrainingsArray");
  BaseProfile::StoreLastElementOfArray(std::string("Aim"), "CompletedTrainingsArray");
  BaseProfile::SetSkipTraining(true);
  TrainingManager::ClearCompletedTrainingsInfo();
  EXPECT_EQ(BaseProfile::ResolveArray<std::string>("CompletedTrainingsArray"), std::nullopt);
  // The element at index 0 has its own key, so it is looked up apart from the array.
  EXPECT_FALSE(Engine::Prefs::HasKey("CompletedTrainingsArray0"));
  EXPECT_TRUE(BaseProfile::SkipTraining());
}
