#pragma once
// Stand-in until the death sequence lands: the player's final death stands the player up again at
// its start point a few seconds later, once per death, and says so through its two events.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Game::Character {

class PlayerDieManager : public Engine::Component {
 public:
  // Seconds from the death to the resurrection; the player's own fallback waits as long.
  static constexpr float ResurrectDelay = 3;

  // The registered manager, else the first in the scene, else null.
  static PlayerDieManager* Instance();

  // The death happened in a vehicle.
  bool dieInCar = false;
  // A death sequence is running; further deaths are ignored until it ends.
  bool deadEventTriggered = false;
  Engine::Event<float> PlayerDiedEvent;
  Engine::Event<float> PlayerResurrectEvent;

  void OnPlayerDie();

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Game::Character
