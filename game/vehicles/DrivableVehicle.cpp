#include "game/vehicles/DrivableVehicle.h"

#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

namespace Game::Vehicle {

float DrivableVehicle::Speed() const {
  const Engine::Rigidbody* body = MainRigidbody.Get();
  if (body == nullptr) return 0;
  return Engine::Vector3::Dot(body->Velocity(), body->transform()->Forward()) * 3.6f;
}

}  // namespace Game::Vehicle
