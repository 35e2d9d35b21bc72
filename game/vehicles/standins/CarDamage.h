#pragma once
// Stand-in until vehicle damage lands: only what the vehicle camera reads of a bus.
#include "engine/core/Component.h"
#include "engine/core/math/Vector.h"

namespace Game::Vehicle {

class CarDamage : public Engine::Component {
 public:
  bool bus = false;
  // Camera-relative, added to the camera's target offset while it follows a bus.
  Engine::Vector3 camOffset;
};

}  // namespace Game::Vehicle
