/*
 * Records the arguments of a blast's start; each Init replaces the previous ignored list, while
 * initCount keeps growing.
 */
#include "game/weapons/effects/Explosion.h"

#include "engine/core/GameObject.h"
#include "game/characters/damage/HitEntity.h"

namespace Game::Effects {

void Explosion::Init(Character::HitEntity* initiator, std::vector<Engine::GameObject*> ignored) {
  explosionInitiator = initiator;
  ignoredObjects.assign(ignored.begin(), ignored.end());
  ++initCount;
}

}  // namespace Game::Effects
