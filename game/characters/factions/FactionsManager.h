#pragma once
// The keeper of faction relations: the fixed relations between non-player factions, the player's
// standing with each faction, and the stored arrays of the player's relations with their reset.
// The crimes, the police cooling and the wanted sliders come later.
#include <vector>

#include "engine/core/Component.h"
#include "game/characters/factions/Faction.h"

namespace Game::Character {

enum class Relations { Friendly = 0, Neutral = 1, Hostile = 2 };

// The player's standing with one faction; no bounds.
class PlayerRelations {
 public:
  Faction NpcFaction = Faction::NoneFaction;
  float RelationValue = 0;

  // Hostile at -10 or less, Friendly at 10 or more, Neutral between.
  Relations CurrentRelations() const;
  // Friendly stores 10, Neutral 0, Hostile -10.
  void SetCurrentRelations(Relations relations);
  void ChangeRelationValue(float amount) { RelationValue += amount; }
};

// A pair of non-player factions; it holds in both directions.
class NpcRelations {
 public:
  Faction FirstFaction = Faction::NoneFaction;
  Faction SecondFaction = Faction::NoneFaction;
  Relations TheirRelations = Relations::Neutral;
};

class FactionsManager : public Engine::Component {
 public:
  // Profile arrays of the factions (as integers) and the player's relation value with each.
  static constexpr const char* PlayerRelationsFactionsKey = "PlayerRelationsFactions";
  static constexpr const char* PlayerRelationsValuesKey = "PlayerRelationsValues";

  // The registered manager; throws "FactionsManager is not initialized" when there is none.
  static FactionsManager& Instance();
  // The registered manager, or null, for callers that work without one.
  static FactionsManager* Find();

  std::vector<PlayerRelations> PlayerDefaultRelations;
  std::vector<NpcRelations> NpcRelationsList;
  std::vector<PlayerRelations> playerRelationsList;

  // How the first faction stands to the second.
  Relations GetRelations(Faction entityFaction, Faction targetFaction);
  Relations GetPlayerRelations(Faction faction);
  // A pair missing from the list is added as Neutral.
  Relations GetNpcRelations(Faction firstFac, Faction secondFac);
  float GetPlayerRelationsValue(Faction faction);
  // The player's record of the faction, added with value 0 when missing.
  PlayerRelations& FindPlayerRelations(Faction faction);
  // Adds the default records of the factions the list has none of yet.
  void LoadDefaultFactionsValues();

  // Deletes both stored arrays.
  static void ClearPlayerRelations();

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Game::Character
