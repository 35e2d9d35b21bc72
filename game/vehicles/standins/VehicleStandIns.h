#pragma once
// Stand-ins until non-player drivers, traffic, transformers and ridden animals land: only what the
// drivable body reads of them.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/math/Vector.h"

namespace Game::Vehicle {

class DriverStatus;

// Stand-in: the non-player driver figure of a traffic car.
class DummyDriver : public Engine::Component {
 public:
  Engine::Ref<Vehicle::DriverStatus> DriverStatus;
  // Drops the figure out of the vehicle; the stand-in only takes it out of the car.
  void DropRagdoll(Engine::Component* disturber, Engine::Vector3 direction, bool wakeUp, bool onWater,
                   float waterDepth);
};

// Stand-in: the traffic driver that moves a traffic car.
class TrafficDriver : public Engine::Component {
 public:
  // Removes its vehicle; the stand-in returns the vehicle's root to the pool.
  void DestroyVehicle();
};

// Stand-in: marks a transformer's car form.
class CarTransformer : public Engine::Component {};

// Stand-in: marks a ridden animal.
class AnimalSpecific : public Engine::Component {};

}  // namespace Game::Vehicle
