#include "game/characters/player/PlayerInteractionsManager.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/core/Transform.h"
#include "game/camera/CameraManager.h"
#include "game/characters/player/Player.h"
#include "game/ui/controls/Controls.h"
#include "game/vehicles/DrivableVehicle.h"
#include "game/vehicles/DriverStatus.h"

namespace Game::Character {

using Engine::Log;
using Engine::Quaternion;
using Engine::Transform;
using Engine::Vector3;

namespace {
using Registry = Engine::SceneSingleton<PlayerInteractionsManager>;
}

PlayerInteractionsManager* PlayerInteractionsManager::Instance() { return Registry::Find(); }

Player* PlayerInteractionsManager::Player() const {
  return Character ? Character->GetComponent<Game::Character::Player>() : nullptr;
}

void PlayerInteractionsManager::InteractionWithVehicle() {
  if (!LastDrivableVehicle) return;
  RemoveObstacles();
  Engine::Log::Info("Interaction allowed");
  inVehicle = true;
}

bool PlayerInteractionsManager::IsAbleToInteractWithVehicle() const {
  const Vehicle::DrivableVehicle* vehicle = LastDrivableVehicle.Get();
  return vehicle && std::fabs(vehicle->Speed()) / 3.6f < MaxEnterSpeed;
}

void PlayerInteractionsManager::RemoveObstacles() { ++obstaclesRemoved; }

void PlayerInteractionsManager::Awake() { Registry::Register(this); }
void PlayerInteractionsManager::OnDestroy() { Registry::Unregister(this); }

void PlayerInteractionsManager::RegenerateStats() {
  stats.stamina.DoFixedUpdate();
  if (Vehicle::DriverStatus* driver = DriverStatus.Get()) driver->Health.DoFixedUpdate();
}

bool PlayerInteractionsManager::InstantEnterVehicle(Vehicle::DrivableVehicle* vehicle, bool) {
  Engine::GameObject* hero = Character.Get();
  if (!vehicle || !hero || inVehicle) return false;
  if (!vehicle->IsAbleToEnter()) {
    Log::Info("PlayerInteractionsManager: '{0}' cannot be entered now", vehicle->gameObject()->Name());
    return false;
  }
  for (auto& c : DisableWhileDriving)
    if (c) c->SetEnabled(false);
  Transform* seat =
      vehicle->VehiclePoints.DriverPosition ? vehicle->VehiclePoints.DriverPosition.Get() : vehicle->transform();
  hero->transform()->SetParent(seat);
  hero->transform()->SetLocalPosition(Vector3::Zero());
  hero->transform()->SetLocalRotation(Quaternion::Identity());
  hero->SetActive(false);
  LastDrivableVehicle = vehicle;
  inVehicle = sitInVehicle = true;
  vehicle->RemoveObstacle();
  vehicle->Drive(DriverStatus.Get());
  vehicle->CurrentDriver = DriverStatus;
  Log::Info("Player got into '{0}'", vehicle->gameObject()->Name());
  return true;
}

void PlayerInteractionsManager::InstantExitVehicle() {
  Vehicle::DrivableVehicle* vehicle = LastDrivableVehicle.Get();
  Engine::GameObject* hero = Character.Get();
  if (!inVehicle || !vehicle || !hero) return;
  Vector3 offset;
  Vector3 exit;
  if (vehicle->IsDoorBlockedOffset(ExitBlockingLayers, hero->transform(), offset, false) ||
      !vehicle->HasExitAnimation()) {
    exit = vehicle->transform()->Position() + offset;
  } else {
    exit = vehicle->GetExitPosition(vehicle->PointOnTheLeft(hero->transform()->Position()));
  }
  hero->transform()->SetParent(nullptr);
  hero->transform()->SetPosition(exit);
  hero->transform()->SetRotation(Quaternion::Euler(0, vehicle->transform()->EulerAngles().y, 0));
  hero->SetActive(true);
  for (auto& c : DisableWhileDriving)
    if (c) c->SetEnabled(true);
  vehicle->GetOut();
  vehicle->AddObstacle();
  if (CameraManager* camera = CameraManager::Instance()) {
    camera->SetCameraTarget(CameraTarget ? CameraTarget.Get() : hero->transform());
    if (camera->GetCameraModeByType(Modes::Type::ThirdPerson)) camera->SetMode(Modes::Type::ThirdPerson);
  }
  UI::Controls::SetControlsByType(UI::ControlsType::Character);
  inVehicle = sitInVehicle = false;
  Log::Info("Player got out of '{0}' at ({1:.1f}, {2:.1f}, {3:.1f})", vehicle->gameObject()->Name(), exit.x, exit.y,
            exit.z);
}

}  // namespace Game::Character
