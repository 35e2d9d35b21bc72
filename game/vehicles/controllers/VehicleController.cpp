/*
 * Sets up and tears down one spell of driving. Init borrows an interior from the pool, caches the
 * vehicle's body, switches the controls and camera over and may start an engine loop; DeInit
 * silences the engine, returns the interior and drops the vehicle references. Pair the two,
 * because a second Init would overwrite the reference to an interior still on loan. In between,
 * FixedUpdate decides afresh on each step whether the vehicle is drowning and leaves the answer in
 * a flag that subclasses can read.
 */
#include "game/vehicles/controllers/VehicleController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/camera/CameraManager.h"
#include "game/characters/player/Player.h"
#include "game/characters/player/PlayerInteractionsManager.h"
#include "game/characters/sensors/WaterSensor.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/ui/controls/Controls.h"
#include "game/ui/hud/DangerIndicator.h"
#include "game/vehicles/DrivableVehicle.h"
#include "game/vehicles/DriverStatus.h"
#include "game/vehicles/controllers/VehicleSpecific.h"
#include "game/vehicles/sound/VehicleSound.h"

namespace Game::Vehicle {

using Engine::Log;
using Engine::Quaternion;
using Engine::Vector3;
using GlobalComponent::PoolManager;

void VehicleController::Init(Vehicle::DrivableVehicle* vehicle) {
  if (!vehicle) return;
  DrivableVehicle = vehicle;
  if (Vehicle::VehicleSpecific* prefab = vehicle->VehicleSpecificPrefab.Get()) {
    if (auto* interior = PoolManager::Instance().GetFromPool<Vehicle::VehicleSpecific>(prefab)) {
      interior->transform()->SetParent(transform());
      interior->transform()->SetLocalPosition(Vector3::Zero());
      interior->transform()->SetLocalRotation(Quaternion::Identity());
      VehicleSpecific = interior;
    }
  }
  MainRigidbody = vehicle->GetMainRigidbody();
  // Must be read before ApplyCenterOfMass below, so that the value kept is the one the body had
  // before this controller changed it.
  if (Engine::Rigidbody* body = MainRigidbody.Get()) primordialCenterOfMass = body->CenterOfMass();
  Log::Debug("Controls.SetControlsByVehicle");
  UI::Controls::SetControlsByVehicle(GetVehicleType());
  SetCameraFollowTarget(vehicle);
  player = Character::PlayerInteractionsManager::Instance();
  vehicle->ApplyCenterOfMass(vehicle->VehiclePoints.CenterOfMass.Get());
  Engine::AudioSource* engine = EngineAudioSource.Get();
  const VehicleSound* sounds = vehicle->SoundsPrefab.Get();
  // The vehicle's own sounds only gate this block; the clip played comes from the car template, so
  // both lists must be non-empty.
  if (engine && sounds && !sounds->EngineSounds.empty()) {
    // Only a car interior carries engine clips; another interior leaves the engine silent here.
    if (const auto* car = dynamic_cast<const CarSpecific*>(vehicle->VehicleSpecificPrefab.Get());
        car && !car->EngineSounds.empty()) {
      engine->SetClip(car->EngineSounds.front());
      engine->Play();
    }
  }
  IsInitialized = true;
}

void VehicleController::DeInit() {
  DeInit([] {});
}

void VehicleController::DeInit(std::function<void()> callbackAfterDeInit) {
  IsInitialized = false;
  if (Engine::AudioSource* engine = EngineAudioSource.Get()) {
    engine->Stop();
    engine->SetClip(nullptr);
  }
  MainRigidbody.Reset();
  DrivableVehicle.Reset();
  if (Vehicle::VehicleSpecific* interior = VehicleSpecific.Get()) PoolManager::Instance().ReturnToPool(interior);
  VehicleSpecific.Reset();
  // Runs last, so the callback finds the references cleared and may initialise the controller
  // again.
  if (callbackAfterDeInit) callbackAfterDeInit();
}

void VehicleController::SetCameraFollowTarget(Vehicle::DrivableVehicle* vehicle) {
  Character::CameraManager* camera = Character::CameraManager::Instance();
  if (!camera || !vehicle) return;
  camera->SetCameraTarget(vehicle->transform());
  // The target is already set here: a camera without this mode keeps its current mode but gets the
  // new vehicle as its target.
  if (!camera->GetCameraModeByType(CameraModeType)) return;
  if (Character::CameraMode* mode = camera->SetMode(CameraModeType)) mode->SetCameraConfigMode(ConfigName);
}

void VehicleController::FixedUpdate() {
  Character::PlayerInteractionsManager* hub = player.Get();
  // The player's own step rests while it drives: its stamina and health regenerate here.
  if (Character::Player* driver = hub ? hub->Player() : nullptr) {
    driver->stats.stamina.DoFixedUpdate();
    driver->Health.DoFixedUpdate();
  }
  Vehicle::DrivableVehicle* body = DrivableVehicle.Get();
  const Character::WaterSensor* sensor = body ? body->WaterSensor.Get() : nullptr;
  // Being in water is not enough; the body must also be flagged DeepInWater. A missing body or
  // sensor counts as dry.
  drowning = sensor && sensor->InWater() && body->DeepInWater;
  if (drowning) {
    Drowning();
    if (UI::DangerIndicator* banner = hub ? UI::DangerIndicator::Instance() : nullptr)
      banner->Activate("You are drowning.");
    return;
  }
  // Reached on every dry step, so the engine comes back by itself after water, and a base
  // DisableEngine call made elsewhere lasts only until the next dry step.
  EnableEngine();
  if (UI::DangerIndicator* banner = hub ? UI::DangerIndicator::Instance() : nullptr) banner->Deactivate();
}

}  // namespace Game::Vehicle
