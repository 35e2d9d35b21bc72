/*
 * Tracks entities by raw pointer in a living set, a killed set, a player list and an alarm list.
 * Register and OnDeath move an entity between the sets, so it is in at most one of them. The
 * registry owns nothing, so HitEntity calls Forget when it is destroyed.
 */
#include "game/characters/entities/EntityManager.h"

#include <algorithm>

#include "engine/core/Singleton.h"
#include "game/characters/humans/Human.h"

namespace Game::Character {

EntityManager& EntityManager::Instance() { return Engine::PlainSingleton<EntityManager>::Instance(); }

void EntityManager::Register(HitEntity* entity) {
  if (!entity) return;
  killed.erase(entity);
  living.insert(entity);
}

void EntityManager::OnDeath(HitEntity* entity) {
  if (!entity) return;
  living.erase(entity);
  killed.insert(entity);
}

void EntityManager::OverallAlarm(HitEntity* disturber, HitEntity* victim, Engine::Vector3 position, float range) {
  if (!disturber) return;
  alarms.push_back({disturber, victim, position, range});
}

void EntityManager::RegisterPlayer(HitEntity* entity) {
  if (entity && std::find(players.begin(), players.end(), entity) == players.end()) players.push_back(entity);
}

// Players are tried in the order of registration, which RegisterPlayer keeps free of duplicates.
HitEntity* EntityManager::Player() const {
  for (HitEntity* entity : players) {
    auto* human = dynamic_cast<Human*>(entity);
    if (human && !human->Remote) return human;
  }
  return nullptr;
}

void EntityManager::Forget(HitEntity* entity) {
  std::erase(players, entity);
  living.erase(entity);
  killed.erase(entity);
  // An alarm goes if the entity is on either side of it, since both pointers would dangle.
  std::erase_if(alarms, [entity](const Alarm& a) { return a.disturber == entity || a.victim == entity; });
}

}  // namespace Game::Character
