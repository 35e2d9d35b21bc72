#pragma once
// A demonstration camera mode: keeps the camera behind and above its target on a slowly turning
// orbit, looking at it, at the distance and field of view of the third-person parameters, and
// reports where the target falls on the screen.
#include "game/camera/modes/CameraMode.h"

namespace Content {

class CameraFollow : public Game::Character::CameraMode {
 public:
  Engine::Vector3 direction{0, 4, -8};  // from the target, in world axes; only its direction counts
  float distanceScale = 4;              // the demo looks from further out than the third-person view
  float orbitDegreesPerSecond = 6;      // the offset turns slowly about the target
  float sharpness = 4;                  // how fast the gap closes, per second
  float lookHeight = 1;                 // look at this far above the target's origin
  float reportEvery = 1;                // seconds of game time between debug lines

  Game::Character::Modes::Type Type() const override { return Game::Character::Modes::Type::Debug; }
  void Init() override;
  void PostUpdate() override;

 private:
  bool placed_ = false;
  float sinceReport_ = 0;
  float orbit_ = 0;
};

}  // namespace Content
