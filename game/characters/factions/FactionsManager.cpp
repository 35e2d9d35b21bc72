#include "game/characters/factions/FactionsManager.h"

#include "game/foundation/profile/BaseProfile.h"

namespace Game::Character {

void FactionsManager::ClearPlayerRelations() {
  BaseProfile::ClearArray(PlayerRelationsFactionsKey);
  BaseProfile::ClearArray(PlayerRelationsValuesKey);
}

}  // namespace Game::Character
