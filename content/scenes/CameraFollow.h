#pragma once
// A demo camera rig: keeps its object behind and above a named target, looking at it, and
// reports where the target falls on the screen.
#include <string>

#include "engine/core/World.h"

namespace Content {

class CameraFollow : public Engine::Component {
 public:
  std::string targetName = "Hero";
  Engine::Vector3 offset{0, 4, -8};  // from the target, in world axes
  float orbitDegreesPerSecond = 6;   // the offset turns slowly about the target
  float sharpness = 4;               // how fast the gap closes, per second
  float lookHeight = 1;              // look at this far above the target's origin
  float reportEvery = 1;             // seconds of game time between debug lines

  void LateUpdate() override;

 private:
  Engine::Transform* Target();
  Engine::Ref<Engine::Transform> target_;
  bool placed_ = false;
  float sinceReport_ = 0;
  float orbit_ = 0;
};

}  // namespace Content
