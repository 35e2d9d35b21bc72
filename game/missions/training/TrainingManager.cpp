/*
 * Clears the stored list of completed hints as one profile array, keeping no copy here.
 */
#include "game/missions/training/TrainingManager.h"

#include "game/foundation/profile/BaseProfile.h"

namespace Game::GlobalComponent::Training {

void TrainingManager::ClearCompletedTrainingsInfo() { BaseProfile::ClearArray(CompletedTrainingsArrayName); }

}  // namespace Game::GlobalComponent::Training
