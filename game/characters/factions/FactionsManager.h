#pragma once
// The keeper of faction relations. For now it holds the stored arrays of the player's relations
// and their reset.
#include "engine/core/Component.h"

namespace Game::Character {

class FactionsManager : public Engine::Component {
 public:
  // Profile arrays of the factions (as integers) and the player's relation value with each.
  static constexpr const char* PlayerRelationsFactionsKey = "PlayerRelationsFactions";
  static constexpr const char* PlayerRelationsValuesKey = "PlayerRelationsValues";

  // Deletes both stored arrays.
  static void ClearPlayerRelations();
};

}  // namespace Game::Character
