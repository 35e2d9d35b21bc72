#pragma once
// The player's surface sensor: besides the ground and water below, it runs the player's drowning
// check while the player sits in a vehicle (the player's own step is off then), and gives the
// underwater screen effect the water's height.
#include "engine/core/Object.h"
#include "game/characters/sensors/SurfaceSensor.h"

namespace Game::Character {

class Player;

class PlayerSurfaceSensor : public SurfaceSensor {
 public:
  Engine::Ref<Player> player;
  // The underwater screen effect; none until the screen filters land.
  Engine::Ref<Engine::Component> underwaterEffect;

  void Init() override;
  void FixedUpdate() override;
  // The death manager's resurrection listener; it has nothing to do.
  void OnResurrect(float) {}
};

}  // namespace Game::Character
