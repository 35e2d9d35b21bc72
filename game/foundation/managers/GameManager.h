#pragma once
// The game scene's hub. It grows with the hub itself; so far it holds the debug switch and the
// flag that says the player is not on foot behind the third-person camera, and the player's death offer.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/math/Vector.h"

namespace Engine {
class Button;
class Image;
class Sprite;
}  // namespace Engine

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

  // Police vehicles spawned by traffic; the vehicle entry marks the one the player drives.
  std::vector<Engine::Ref<Engine::GameObject>> policeVehicles;
  // The get-in button, and its label that says the vehicle costs an ad.
  Engine::Ref<Engine::Button> getinBtn;
  Engine::Ref<Engine::GameObject> getInBtnAdText;
  // The mount and train buttons the player's sensor shows and hides.
  Engine::Ref<Engine::GameObject> getOnAnimal;
  Engine::Ref<Engine::GameObject> trainGetInBtn;
  // The get-out buttons' images of the car and bike panels, and their usual sprites.
  Engine::Ref<Engine::Image> CarGetOutBtn;
  Engine::Ref<Engine::Image> bikeGetOutBtn;
  std::shared_ptr<Engine::Sprite> carGetOutSprite;
  std::shared_ptr<Engine::Sprite> bikeGetOutSprite;

  // Stand-in until the ad front reports the internet: a vehicle that costs an ad is entered as
  // offline, at once, by pressing the get-in button again.
  void GetInSpecialVehicle();

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Game::Managers
