#pragma once
// Stand-ins until non-player drivers, traffic drivers, transformers, ridden animals and police cars
// land: only what the drivable body, the player's hub and the traffic manager read of them.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/math/Vector.h"

namespace Engine {
class Rigidbody;
class Transform;
}  // namespace Engine

namespace Game::Character {
class HitEntity;
}

namespace Game::Traffic {
struct RoadPoint;
}

namespace Game::Vehicle {

class DrivableVehicle;
class DriverStatus;

// Stand-in until non-player drivers land: the driver figure of a traffic car. It seats a model
// lent from the pool and lends the car its DriverStatus (whose faction is the driver's); posing
// the model and swapping it for a character on leaving come with the drivers.
class DummyDriver : public Engine::Component {
 public:
  // The seated model's template; without one the car runs without a seated figure.
  Engine::Ref<Engine::GameObject> DriverModel;
  // The character that replaces the figure when it leaves the car (read by the pre-warm only).
  Engine::Ref<Engine::GameObject> DriverNPC;
  // The driver's damageable status; found among the figure's children when not set.
  Engine::Ref<Vehicle::DriverStatus> DriverStatus;
  // The figure was killed in its seat.
  bool DriverDead = false;
  Engine::Ref<Engine::GameObject> initedDriverModel;
  Engine::Ref<DrivableVehicle> localDrivableVehicle;

  // A figure sits in a vehicle: it is still a child of one.
  bool HaveDriver() const;
  // Seats the model in the vehicle and makes this figure the vehicle's driver.
  void InitDriver(DrivableVehicle* vehicle);
  // Returns the model to the pool and forgets the vehicle.
  void DeInitDriver();
  // Drops the figure out of the vehicle; the stand-in only takes it out of the car.
  void DropRagdoll(Engine::Component* disturber, Engine::Vector3 direction, bool wakeUp, bool onWater,
                   float waterDepth);
  // Throws a seated figure out (the stand-in drops it beside the door at once); force, the disturber
  // and the ragdoll swap are only logged until drivers land.
  void InitOutOfVehicle(bool force, Character::HitEntity* disturber, bool isReplaceOnRagdoll);
};

// Stand-in until the lane-following driver lands: it records its car, its points and its lane and
// holds the car on its brakes. The car leaves through TrafficManager::TrafficVehicleOutOfRange.
class TrafficDriver : public Engine::Component {
 public:
  Engine::Ref<Engine::Rigidbody> RootBody;
  Engine::Ref<Engine::Transform> InitialPoint;
  std::shared_ptr<Traffic::RoadPoint> fromPoint;
  std::shared_ptr<Traffic::RoadPoint> toPoint;
  int line = 1;
  bool IsControlled = false;
  Engine::Ref<DrivableVehicle> drivableVehicle;

  void Init(Engine::Rigidbody* rb, Engine::Transform* initialPoint, std::shared_ptr<Traffic::RoadPoint> from,
            std::shared_ptr<Traffic::RoadPoint> to, int lane);
  void DeInit();
  // Hands its vehicle back to the traffic manager, which returns it to the pool.
  void DestroyVehicle();
};

// Stand-in until transformers land: marks a transformer's car form and names its robot.
class CarTransformer : public Engine::Component {
 public:
  // The robot template whose status values the car copies.
  Engine::Ref<Engine::GameObject> NPCRobotPrefab;
};

// Stand-in: marks a rideable animal, on the animal's vehicle body and on its reach trigger.
class AnimalSpecific : public Engine::Component {
 public:
  Engine::Ref<Engine::Transform> metarig;
};

// Stand-in: a police vehicle's siren; the hub marks the one the player drives.
class PoliceSiren : public Engine::Component {
 public:
  bool playerIsdDriving = false;
};

}  // namespace Game::Vehicle
