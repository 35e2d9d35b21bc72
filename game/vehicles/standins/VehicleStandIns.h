#pragma once
// Stand-ins until non-player drivers, traffic, transformers, ridden animals and police cars land:
// only what the drivable body and the player's hub read of them.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/math/Vector.h"

namespace Engine {
class Transform;
}

namespace Game::Character {
class HitEntity;
}

namespace Game::Vehicle {

class DriverStatus;

// Stand-in: the non-player driver figure of a traffic car.
class DummyDriver : public Engine::Component {
 public:
  Engine::Ref<Vehicle::DriverStatus> DriverStatus;
  // The figure was killed in its seat.
  bool DriverDead = false;

  // A figure sits in a vehicle: it is still a child of one.
  bool HaveDriver() const;
  // Drops the figure out of the vehicle; the stand-in only takes it out of the car.
  void DropRagdoll(Engine::Component* disturber, Engine::Vector3 direction, bool wakeUp, bool onWater,
                   float waterDepth);
  // Throws a seated figure out (the stand-in drops it beside the door at once); force, the disturber
  // and the ragdoll swap are only logged until drivers land.
  void InitOutOfVehicle(bool force, Character::HitEntity* disturber, bool isReplaceOnRagdoll);
};

// Stand-in: the traffic driver that moves a traffic car.
class TrafficDriver : public Engine::Component {
 public:
  // Removes its vehicle; the stand-in returns the vehicle's root to the pool.
  void DestroyVehicle();
};

// Stand-in: marks a transformer's car form.
class CarTransformer : public Engine::Component {};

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
