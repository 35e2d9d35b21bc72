/*
 * Fills the references that are still empty from the player's own object, searching its children
 * for the sensor, and then initializes each component that was found.
 */
#include "game/characters/player/PlayerInitializer.h"

#include "game/characters/movement/AnimationController.h"
#include "game/characters/player/Player.h"
#include "game/characters/sensors/SurfaceSensor.h"
#include "game/weapons/WeaponController.h"

namespace Game::Character {

void PlayerInitializer::Initialaize() {
  // An assigned reference wins over the lookup. One that finds nothing stays null, and its step
  // below is skipped.
  if (!PlayerAm) PlayerAm = GetComponent<::AnimationController>();
  if (!PlayerWc) PlayerWc = GetComponent<Weapons::WeaponController>();
  if (!PlayerStatus) PlayerStatus = GetComponent<Player>();
  if (!WaterSensor) WaterSensor = GetComponentInChildren<SurfaceSensor>();
  if (::AnimationController* am = PlayerAm.Get()) am->Initialization();
  if (Weapons::WeaponController* wc = PlayerWc.Get()) wc->Initialization();
  if (Player* player = PlayerStatus.Get()) player->Initialization(true);
  if (SurfaceSensor* sensor = WaterSensor.Get()) sensor->Init();
}

}  // namespace Game::Character
