#pragma once
// Sets the player object up once, in order: its movement controller, its weapons, the player
// itself with full health, and its surface sensor.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class AnimationController;

namespace Game::Weapons {
class WeaponController;
}

namespace Game::Character {

class Player;
class SurfaceSensor;

class PlayerInitializer : public Engine::Component {
 public:
  Engine::Ref<AnimationController> PlayerAm;
  Engine::Ref<Weapons::WeaponController> PlayerWc;
  Engine::Ref<Player> PlayerStatus;
  Engine::Ref<Game::Character::SurfaceSensor> WaterSensor;

  void Initialaize();
};

}  // namespace Game::Character
