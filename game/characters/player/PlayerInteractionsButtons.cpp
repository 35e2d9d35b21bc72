// The player hub's nearest vehicle, navigation obstacles and get-in and get-out buttons.
// Stand-in until the buttons' delayed switching lands: the scan picks the nearest enterable
// vehicle under 6 m, and the buttons switch at once.
#include <algorithm>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "game/ads/RewardedVideoCheck.h"
#include "game/characters/player/Player.h"
#include "game/characters/player/PlayerInteractionsManager.h"
#include "game/foundation/managers/GameManager.h"
#include "game/vehicles/Boat.h"
#include "game/vehicles/DrivableVehicle.h"
#include "game/vehicles/standins/VehicleStandIns.h"

namespace Game::Character {

using Engine::Vector3;
using Vehicle::DrivableVehicle;
using Vehicle::VehicleType;

void PlayerInteractionsManager::NewNearestVehicle(DrivableVehicle* vehicle) {
  if (!vehicle) return;
  // A vehicle already listed is not added again, so the scan measures each one once.
  for (const auto& listed : nearestVehicles)
    if (listed.Get() == vehicle) return;
  nearestVehicles.emplace_back(vehicle);
}

void PlayerInteractionsManager::AddObstacle(DrivableVehicle* vehicle) {
  // Only a vehicle that reports its obstacle as added is remembered, so RemoveObstacles touches no
  // other.
  if (vehicle && vehicle->AddObstacle()) vehiclesWithObstacles.emplace_back(vehicle);
}

void PlayerInteractionsManager::RemoveObstacles() {
  // A vehicle destroyed in the meantime yields null and is skipped. The list is emptied either
  // way, so a second call does nothing.
  for (const auto& listed : vehiclesWithObstacles)
    if (DrivableVehicle* v = listed.Get()) v->RemoveObstacle();
  vehiclesWithObstacles.clear();
}

void PlayerInteractionsManager::ChooseNearestVehicle() {
  const Character::Player* p = Player();
  // Dead references go first, because the loops below use the entries without a null check.
  std::erase_if(nearestVehicles, [](const auto& listed) { return !listed; });
  // These early exits hide both buttons but leave LastDrivableVehicle as it was.
  if (!p || nearestVehicles.empty() || !InteractionsAllowed()) {
    SwitchInOutVehicleButtons(false, false, false);
    return;
  }
  const Vector3 at = p->transform()->Position();
  // A vehicle at or beyond the limit leaves the list for good and must be reported through
  // NewNearestVehicle to be considered again.
  std::erase_if(nearestVehicles, [&](const auto& listed) {
    return Vector3::Distance(at, listed->transform()->Position()) >= distanceForDisableGetIn;
  });
  DrivableVehicle* best = nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (const auto& listed : nearestVehicles) {
    DrivableVehicle* v = listed.Get();
    const float d = Vector3::Distance(at, v->transform()->Position());
    // The distance counts only if the vehicle can be entered: with a locked one at 2 m and an open
    // one at 3 m, bestDistance is still infinite when the second is tested, so it wins. On a tie
    // the earlier entry stays.
    if (d < bestDistance && v->IsAbleToEnter()) {
      best = v;
      bestDistance = d;
    }
  }
  if (!best) {
    SwitchInOutVehicleButtons(false, false, false);
    return;
  }
  // Set before the buttons are switched, since the switch reads it for the ad label and the
  // sprites.
  LastDrivableVehicle = best;
  SwitchInOutVehicleButtons(true, false, false);
}

void PlayerInteractionsManager::SetButton(Engine::GameObject* button, bool visible) {
  // The scan calls this repeatedly, so the object is touched only when its state really changes.
  if (button->ActiveSelf() != visible) button->SetActive(visible);
}

void PlayerInteractionsManager::SwitchInOutVehicleButtons(bool vehicleIn, bool vehicleOut, bool wait) {
  (void)wait;
  // A transformer player leaves here, before the state flags are written, so those keep their
  // values too.
  if (const Character::Player* p = Player(); p && p->IsTransformer) return;
  Engine::GameObject* in = GetInVehicleButton.Get();
  Engine::GameObject* out = GetOutVehicleButton.Get();
  if (!in || !out) {
    Engine::Log::Warning("GetOutButton or GetInButton is not set");
    return;
  }
  currentStateForGetInButton = vehicleIn;
  if (DrivableVehicle* v = LastDrivableVehicle.Get()) {
    if (const Managers::GameManager* game = Managers::GameManager::instance())
      if (Engine::GameObject* label = game->getInBtnAdText.Get()) {
        const auto* check = v->GetComponent<Ads::RewardedVideoCheck>();
        // The label shows only while the vehicle has a rewarded check whose flag is still unset;
        // GetIntoVehicle sets that flag.
        label->SetActive(check && !check->rewardedVideoBool);
      }
    SwitchSpriteOnGetInButton(v->GetVehicleType());
  }
  SetButton(in, vehicleIn);
  SetButton(out, vehicleOut);
  // Cleared on each completed switch, so a caller that wants it set must do so after this call, as
  // ResetGetInOutButtons does.
  outFromCar = false;
}

void PlayerInteractionsManager::ResetGetInOutButtons() {
  SwitchInOutVehicleButtons(true, false, true);
  inVehicle = false;
  sitInVehicle = false;
  outFromCar = true;
}

void PlayerInteractionsManager::SwitchSpriteOnGetInButton(VehicleType vehicleType) {
  const DrivableVehicle* v = LastDrivableVehicle.Get();
  Engine::GameObject* in = GetInVehicleButton.Get();
  auto* image = in ? in->GetComponent<Engine::Image>() : nullptr;
  if (!v || !image) return;
  const Managers::GameManager* game = Managers::GameManager::instance();
  const bool boat = v->GetComponent<Vehicle::Boat>() != nullptr;
  // Cars share one get-out image and motorbikes another. Without a game manager neither is
  // written, so the null sprites passed below in that case have no effect.
  auto outImage = [&](bool car, const std::shared_ptr<Engine::Sprite>& sprite) {
    if (!game) return;
    if (Engine::Image* target = car ? game->CarGetOutBtn.Get() : game->bikeGetOutBtn.Get()) target->sprite = sprite;
  };
  const SpritesForGetInButton& s = GetInSprites;
  switch (vehicleType) {
    case VehicleType::Car:
      image->sprite = boat ? s.BoatGetIn : s.Car;
      outImage(true, boat ? s.BoatGetOut : (game ? game->carGetOutSprite : nullptr));
      break;
    case VehicleType::Motorbike:
      // A boat part is tested before the animal part, so it decides when a vehicle has both.
      if (boat) {
        image->sprite = s.BoatGetIn;
        outImage(false, s.BoatGetOut);
      } else if (v->GetComponent<Vehicle::AnimalSpecific>()) {
        image->sprite = s.AnimalGetIn;
        outImage(false, s.AnimalGetOut);
      } else {
        image->sprite = s.Motorbike;
        outImage(false, game ? game->bikeGetOutSprite : nullptr);
      }
      break;
    // From here on only the get-in image changes; the get-out images keep their last sprite.
    case VehicleType::Bicycle:
      image->sprite = s.Bicycle;
      break;
    case VehicleType::Tank:
      image->sprite = s.Tank;
      break;
    case VehicleType::Copter:
      image->sprite = s.Copter;
      break;
    case VehicleType::Boat:
      image->sprite = s.Boat;
      break;
    case VehicleType::Mech:
      image->sprite = s.Mech;
      break;
    default:
      break;
  }
}

}  // namespace Game::Character
