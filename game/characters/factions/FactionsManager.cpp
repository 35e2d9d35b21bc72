/*
 * Answers how two factions stand to each other, using one list for the player's standing and
 * another for pairs of other factions. GetRelations settles the simple cases and passes the rest
 * to one of the two lists. A lookup that finds nothing adds a neutral record, so even the getters
 * can change the lists. Awake registers the manager and then fills in the default standings.
 */
#include "game/characters/factions/FactionsManager.h"

#include <algorithm>

#include "engine/core/Singleton.h"
#include "game/foundation/profile/BaseProfile.h"

namespace Game::Character {

namespace {
using Registry = Engine::SceneSingleton<FactionsManager>;
constexpr float kBoundary = 10;
}  // namespace

Relations PlayerRelations::CurrentRelations() const {
  if (RelationValue <= -kBoundary) return Relations::Hostile;
  if (RelationValue >= kBoundary) return Relations::Friendly;
  return Relations::Neutral;
}

// Stores the exact boundary, so CurrentRelations reads back the same relation: 10 counts as
// Friendly and -10 as Hostile. Any finer standing held before is lost.
void PlayerRelations::SetCurrentRelations(Relations relations) {
  switch (relations) {
    case Relations::Friendly:
      RelationValue = kBoundary;
      break;
    case Relations::Neutral:
      RelationValue = 0;
      break;
    case Relations::Hostile:
      RelationValue = -kBoundary;
      break;
  }
}

FactionsManager& FactionsManager::Instance() { return Registry::Require("FactionsManager is not initialized"); }

FactionsManager* FactionsManager::Find() { return Registry::Find(); }

void FactionsManager::Awake() {
  Registry::Register(this);
  LoadDefaultFactionsValues();
}

void FactionsManager::OnDestroy() { Registry::Unregister(this); }

// The order of the tests matters. Two entities without a faction are Neutral, not Friendly,
// because NoneFaction is tested before equality. The player is handled before the pair list, so
// that list needs no player entries.
Relations FactionsManager::GetRelations(Faction entityFaction, Faction targetFaction) {
  if (entityFaction == Faction::NoneFaction || targetFaction == Faction::NoneFaction) return Relations::Neutral;
  if (entityFaction == targetFaction) return Relations::Friendly;
  if (entityFaction == Faction::Player) return GetPlayerRelations(targetFaction);
  if (targetFaction == Faction::Player) return GetPlayerRelations(entityFaction);
  return GetNpcRelations(entityFaction, targetFaction);
}

Relations FactionsManager::GetPlayerRelations(Faction faction) {
  return FindPlayerRelations(faction).CurrentRelations();
}

Relations FactionsManager::GetNpcRelations(Faction firstFac, Faction secondFac) {
  for (const NpcRelations& pair : NpcRelationsList)
    if ((pair.FirstFaction == firstFac && pair.SecondFaction == secondFac) ||
        (pair.FirstFaction == secondFac && pair.SecondFaction == firstFac))
      return pair.TheirRelations;
  NpcRelationsList.push_back({firstFac, secondFac, Relations::Neutral});
  return Relations::Neutral;
}

float FactionsManager::GetPlayerRelationsValue(Faction faction) { return FindPlayerRelations(faction).RelationValue; }

// The reference points into the vector, so it is valid only until another record is added, which a
// lookup of a new faction can do.
PlayerRelations& FactionsManager::FindPlayerRelations(Faction faction) {
  for (PlayerRelations& r : playerRelationsList)
    if (r.NpcFaction == faction) return r;
  playerRelationsList.push_back({faction, 0});
  return playerRelationsList.back();
}

// Records already in the list win over the defaults, so running this again adds nothing and keeps
// standings that have changed since.
void FactionsManager::LoadDefaultFactionsValues() {
  for (const PlayerRelations& d : PlayerDefaultRelations) {
    const bool known = std::any_of(playerRelationsList.begin(), playerRelationsList.end(),
                                   [&](const PlayerRelations& r) { return r.NpcFaction == d.NpcFaction; });
    if (!known) playerRelationsList.push_back(d);
  }
}

// Only the stored arrays go; the lists in memory keep their values.
void FactionsManager::ClearPlayerRelations() {
  BaseProfile::ClearArray(PlayerRelationsFactionsKey);
  BaseProfile::ClearArray(PlayerRelationsValuesKey);
}

}  // namespace Game::Character
