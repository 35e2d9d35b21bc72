/*
 * Seats and removes driver figures and parks traffic cars. A figure's place in the transform
 * hierarchy decides whether it has a vehicle, so detaching it is what ends its ride. Models lent
 * by the pool go back through DeInitDriver, while a whole car leaves through the traffic manager
 * or, failing that, the pool.
 */
#include "game/vehicles/standins/VehicleStandIns.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/damage/HitEntity.h"
#include "game/city/traffic/RoadPoint.h"
#include "game/city/traffic/TrafficManager.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/vehicles/DrivableVehicle.h"
#include "game/vehicles/DriverStatus.h"

namespace Game::Vehicle {

using GlobalComponent::PoolManager;

// Looks at parentage, not at localDrivableVehicle, so the answer can differ from that reference
// after the figure has been detached.
bool DummyDriver::HaveDriver() const { return GetComponentInParent<DrivableVehicle>(true) != nullptr; }

void DummyDriver::InitDriver(DrivableVehicle* vehicle) {
  if (!vehicle) return;
  localDrivableVehicle = vehicle;
  if (Engine::GameObject* model = DriverModel.Get()) {
    Engine::Transform* at = vehicle->transform();
    if (Engine::GameObject* lent = PoolManager::Instance().GetFromPool(model, at->Position(), at->Rotation())) {
      lent->transform()->SetParent(transform());
      initedDriverModel = lent;
    }
  }
  // Searched after the model is attached, so a status carried by the lent model can be found too.
  // One that is already set is kept.
  if (!DriverStatus) DriverStatus = GetComponentInChildren<Vehicle::DriverStatus>(true);
  DriverDead = false;
  vehicle->SetDummyDriver(this);
}

void DummyDriver::DeInitDriver() {
  // Return the model before clearing the reference, which is the only record here of what was
  // borrowed.
  if (Engine::GameObject* model = initedDriverModel.Get()) PoolManager::Instance().ReturnToPool(model);
  initedDriverModel.Reset();
  localDrivableVehicle.Reset();
}

void DummyDriver::DropRagdoll(Engine::Component*, Engine::Vector3, bool, bool onWater, float waterDepth) {
  Engine::Log::Debug("DummyDriver: '{0}' drops out{1}", Name(),
                     onWater ? Engine::Log::Format(" into water at {0:.1f}", waterDepth) : std::string());
  transform()->SetParent(nullptr);
}

void DummyDriver::InitOutOfVehicle(bool force, Character::HitEntity* disturber, bool isReplaceOnRagdoll) {
  // Has to come before the detach below, since the vehicle is found by climbing the parents. A
  // figure outside a vehicle is left alone.
  DrivableVehicle* vehicle = GetComponentInParent<DrivableVehicle>(true);
  if (!vehicle) return;
  Engine::Log::Debug("DummyDriver: '{0}' is thrown out of '{1}'{2}{3}{4}", Name(), vehicle->gameObject()->Name(),
                     force ? " by force" : "", disturber ? Engine::Log::Format(" by '{0}'", disturber->Name()) : "",
                     isReplaceOnRagdoll ? " as a ragdoll" : "");
  const Engine::Vector3 door = vehicle->GetExitPosition(false);
  transform()->SetParent(nullptr);
  transform()->SetPosition(door);
  // Clears the seat only if it still names this figure, so another driver assigned meanwhile is
  // not lost.
  if (vehicle->DummyDriver.Get() == this) vehicle->DummyDriver.Reset();
}

void TrafficDriver::Init(Engine::Rigidbody* rb, Engine::Transform* initialPoint,
                         std::shared_ptr<Traffic::RoadPoint> from, std::shared_ptr<Traffic::RoadPoint> to, int lane) {
  RootBody = rb;
  InitialPoint = initialPoint;
  fromPoint = std::move(from);
  toPoint = std::move(to);
  line = lane;
  IsControlled = true;
  // Places the driver half a unit above the point: a point at height 2 puts it at 2.5. Without a
  // point it stays where it is.
  if (initialPoint)
    transform()->SetPositionAndRotation(initialPoint->Position() + Engine::Vector3::Up() * 0.5f,
                                        initialPoint->Rotation());
  drivableVehicle = rb ? rb->GetComponent<DrivableVehicle>() : nullptr;
  // Until the driver steers, the car waits on its brakes where it was placed.
  if (DrivableVehicle* car = drivableVehicle.Get()) car->StopVehicle();
  // Clears any speed the body still carries, such as from an earlier use.
  if (rb) rb->SetVelocity(Engine::Vector3::Zero());
}

void TrafficDriver::DeInit() {
  RootBody.Reset();
  InitialPoint.Reset();
  drivableVehicle.Reset();
  fromPoint.reset();
  toPoint.reset();
  IsControlled = false;
}

void TrafficDriver::DestroyVehicle() {
  auto* vehicle = GetComponentInParent<DrivableVehicle>(true);
  if (Traffic::TrafficManager* manager = Traffic::TrafficManager::Find()) {
    // The manager takes over from here, so return at once; going on would hand the same car back
    // twice.
    manager->TrafficVehicleOutOfRange(vehicle, this);
    return;
  }
  // No traffic manager (a car placed by hand): the car goes back by itself.
  Engine::GameObject* root = vehicle ? vehicle->gameObject() : gameObject();
  // An object the pool does not take back is destroyed instead, so it does not linger in the
  // scene.
  if (!PoolManager::Instance().ReturnToPool(root)) Engine::Destroy(root);
}

}  // namespace Game::Vehicle
