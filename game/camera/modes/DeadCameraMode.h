#pragma once
// The camera of a dead player: it circles slowly round the body (or the ragdoll's hips) looking down
// at a fixed angle, starting at the distance the camera had when the mode became active.
#include "game/camera/modes/CameraMode.h"

namespace Game::Character {

class DeadCameraMode : public CameraMode {
 public:
  float rotX = 0, rotY = 0;
  // The heading step of the current frame.
  float angle = 0;

  Modes::Type Type() const override { return Modes::Type::Dead; }
  void Init() override;
  void OnActivate() override;
  void PostUpdate() override;

 protected:
  void RotateCamera();
  void UpdateFOV();
  Engine::Vector3 GetOffsetPos() const;
  void UpdateCollision();
  void UpdateDir();
};

}  // namespace Game::Character
