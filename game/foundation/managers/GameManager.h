#pragma once
// The game scene's hub. It grows with the hub itself; so far it holds the debug switch and the
// flag that says the player is not on foot behind the third-person camera, and the player's death offer.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/math/Vector.h"

namespace Game::Managers {

class GameManager : public Engine::Component {
 public:
  // Allows the extra debug logs of the pool, sensors, stats, cheats, weapons and traffic.
  static inline bool ShowDebugs = false;

  // The registered hub, else the first in the scene, else null.
  static GameManager* instance();

  // False while the third-person camera mode is enabled, true while another mode is.
  bool playerIsDriving = false;
  // Where the player fell, kept while its revive offer is open.
  Engine::Vector3 playerPos;
  // The revive offer shown when the player's health runs out; none until the hub's panels land.
  Engine::Ref<Engine::GameObject> playerDeathRewardedPanel;

  // The boat's collider and the on-foot surface sensor, swapped while the player drives a boat.
  bool playerIsDrivingBoat = false;
  Engine::Ref<Engine::GameObject> boatCollider;
  Engine::Ref<Engine::GameObject> surfaceSensor;

  // Shows or hides the boat collider.
  void HandleBoatCollider(bool on);

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Game::Managers
