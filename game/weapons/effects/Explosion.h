#pragma once
// Stand-in for the pooled blast: until the explosions land it only remembers who started it and
// which objects it must spare, so the callers (the ground smash) can be built and checked now.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class GameObject;
}

namespace Game::Character {
class HitEntity;
}

namespace Game::Effects {

class Explosion : public Engine::Component {
 public:
  Engine::Ref<Character::HitEntity> explosionInitiator;
  std::vector<Engine::Ref<Engine::GameObject>> ignoredObjects;
  int initCount = 0;  // how often it was started, for its callers' checks

  void Init(Character::HitEntity* initiator, std::vector<Engine::GameObject*> ignored);
};

}  // namespace Game::Effects
