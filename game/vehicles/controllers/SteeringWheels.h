#pragma once
// The steered wheels of a vehicle body.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class WheelCollider;
}

namespace Game::Vehicle {

class SteeringWheels : public Engine::Component {
 public:
  std::vector<Engine::Ref<Engine::WheelCollider>> Wheels;
};

}  // namespace Game::Vehicle
