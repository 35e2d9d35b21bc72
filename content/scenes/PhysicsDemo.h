#pragma once
// A corner of the game scene where physics runs: crates and balls on a yard, and a box car on four
// wheel colliders that drives laps of the yard.
#include "engine/core/World.h"

namespace Engine {
class WheelCollider;
}

namespace Content {

// Drives the demo car round the corners of a square about where it starts: throttle up to a cruising
// speed, steering toward the next corner, and a stop with the brakes at the end of each lap.
class DemoDriver : public Engine::Component {
 public:
  float motorTorque = 350;
  float brakeTorque = 3000;
  float maxSteer = 25;
  float cruise = 8;     // m/s
  float halfSide = 14;  // of the square, in metres
  float stopSeconds = 1.5f;
  void Start() override;
  void FixedUpdate() override;

 private:
  std::vector<Engine::WheelCollider*> wheels_;
  Engine::Vector3 home_;
  int corner_ = 0;
  float stopUntil_ = -1;
};

// Builds the yard, its props and the car under one root.
void BuildPhysicsDemo(Engine::Vector3 origin);

}  // namespace Content
