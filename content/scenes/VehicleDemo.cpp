#include "content/scenes/VehicleDemo.h"

#include <limits>

#include "content/scenes/PhysicsDemo.h"
#include "content/scenes/Placeholders.h"
#include "content/settings/ProjectLayers.h"
#include "content/templates/Car.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "game/camera/input/InputManager.h"
#include "game/characters/player/PlayerInteractionsManager.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/vehicles/DrivableCar.h"
#include "game/vehicles/DriverStatus.h"
#include "game/vehicles/controllers/CarController.h"
#include "game/vehicles/controllers/VehicleSpecific.h"
#include "game/vehicles/standins/PointSoundManager.h"

namespace Content {

using namespace Engine;
using Game::Character::PlayerInteractionsManager;
using Game::Vehicle::DrivableVehicle;

namespace {

// Where the two parked cars stand, in the hero's start frame: one where the demo walk's sprint
// ends, nose to the south, and one beside the start, nose forward.
struct Parking {
  Vector3 at;
  float yaw;
};
constexpr Parking kParkedCars[2] = {{{17.8f, 0.05f, -6}, 180}, {{-6.5f, 0.05f, 1}, 0}};

bool ActionPressed(bool& wasHeld) {
  using Game::Character::Input::InputManager;
  using Game::Character::Input::InputType;
  const bool held = InputManager::Instance().GetInput<bool>(InputType::Action, false);
  const bool pressed = held && !wasHeld;
  wasHeld = held;
  return pressed || Input::GetKeyDown(KeyCode::E);
}

}  // namespace

void VehicleActionTrigger::Update() {
  PlayerInteractionsManager* hub = PlayerInteractionsManager::Instance();
  if (!hub || !hub->Character) return;
  if (DrivableVehicle* waiting = pending_.Get()) {
    // The door opens first; the hero sits in once the door lets go of the car.
    if (waiting->IsAbleToEnter()) {
      pending_.Reset();
      hub->InstantEnterVehicle(waiting);
    }
    return;
  }
  if (!ActionPressed(actionWasHeld_)) return;
  if (hub->inVehicle) {
    hub->InstantExitVehicle();
    return;
  }
  const Vector3 at = hub->Character->transform()->Position();
  DrivableVehicle* nearest = nullptr;
  float best = std::numeric_limits<float>::infinity();
  for (DrivableVehicle* v : FindObjectsOfType<DrivableVehicle>()) {
    if (v->GetComponent<DemoDriver>()) continue;  // the yard's lap car has its own driver
    const float d = Vector3::Distance(v->transform()->Position(), at);
    if (d <= best) {
      best = d;
      nearest = v;
    }
  }
  if (!nearest || best > reach) {
    if (nearest)
      Log::Info("Action: no car within {0:.0f} m; '{1}' is {2:.1f} m away", reach, nearest->gameObject()->Name(), best);
    else
      Log::Info("Action: no car within {0:.0f} m", reach);
    return;
  }
  if (!nearest->IsAbleToEnter()) {
    Log::Info("Action: '{0}' cannot be entered now", nearest->gameObject()->Name());
    return;
  }
  if (nearest->HasEnterAnimation()) {
    const bool left = !nearest->PointOnTheLeft(at);
    nearest->OpenVehicleDoor(left ? Game::Vehicle::VehicleDoor::LeftDoor : Game::Vehicle::VehicleDoor::RightDoor, true);
    pending_ = nearest;
    return;
  }
  hub->InstantEnterVehicle(nearest);
}

void DrivingMonitor::Update() {
  if (Time::GameTime() < nextLog_) return;
  nextLog_ = Time::GameTime() + logEvery;
  PlayerInteractionsManager* hub = PlayerInteractionsManager::Instance();
  DrivableVehicle* car = hub && hub->inVehicle ? hub->LastDrivableVehicle.Get() : nullptr;
  if (!car) return;
  const auto* controller =
      car->controller ? dynamic_cast<const Game::Vehicle::CarController*>(car->controller.Get()) : nullptr;
  Log::Info("Driving '{0}': {1:.1f} km/h, gear {2}", car->gameObject()->Name(), car->Speed(),
            controller ? controller->currGear : 0);
}

void BuildVehicleDemo(GameObject* hero) {
  using namespace Game::Character::Stats;
  auto* sounds = GameObject::Create("PointSoundManager")->AddComponent<Game::GlobalComponent::PointSoundManager>();
  using Game::GlobalComponent::TypeOfSound;
  sounds->Sounds = {{TypeOfSound::CarHit, AudioClip::Load("audio/hit")},
                    {TypeOfSound::StrongCarHit, AudioClip::Load("audio/car_crash")},
                    {TypeOfSound::CarHitCar, AudioClip::Load("audio/car_crash")},
                    {TypeOfSound::CarHitHuman, AudioClip::Load("audio/hit")}};

  PlayerInteractionsManager* hub = PlayerInteractionsManager::Instance();
  if (!hub) hub = GameObject::Create("PlayerInteractionsManager")->AddComponent<PlayerInteractionsManager>();
  GameObject* hubObject = hub->gameObject();
  hub->Character = hero;
  if (Transform* target = hero->transform()->Find("CameraTarget")) hub->CameraTarget = target;
  auto* driver =
      GameObject::Create("PlayerDriverStatus", hubObject->transform())->AddComponent<Game::Vehicle::DriverStatus>();
  driver->Faction = Game::Character::Faction::Player;
  driver->Health.Setup(100, 100);
  hub->DriverStatus = driver;
  hub->ExitBlockingLayers = Masks::Of({Layer::SimpleStaticObject, Layer::ComplexStaticObject});
  // The player's driving upgrades, level 0 to 5.
  hub->stats.upgradeValues = {{"DrivingMaxSpeed", StatsList::DrivingMaxSpeed, {1, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f}},
                              {"CarAcceleration", StatsList::CarAcceleration, {1, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f}}};
  hub->stats.UpdateSpentPoints();

  auto& pool = Game::GlobalComponent::PoolManager::Instance();
  const Transform* start = hero->transform();
  for (int i = 0; i < 2; ++i) {
    GameObject* car = pool.GetFromPool(Templates::Prototype(kCarTemplate), start->TransformPoint(kParkedCars[i].at),
                                       start->Rotation() * Quaternion::Euler(0, kParkedCars[i].yaw, 0));
    if (car) car->SetName("ParkedCar" + std::to_string(i + 1));
  }
  hubObject->AddComponent<VehicleActionTrigger>();
  hubObject->AddComponent<DrivingMonitor>();
}

}  // namespace Content
