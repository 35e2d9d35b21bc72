#include "game/characters/entities/EntityManager.h"

#include "engine/core/Singleton.h"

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

void EntityManager::Forget(HitEntity* entity) {
  living.erase(entity);
  killed.erase(entity);
}

}  // namespace Game::Character
