#pragma once
// The first-person camera: at the target's eye, turned by the look input, with the target's body
// hidden once the short hold after activation is over and shown again when the mode is left.
#include "engine/core/math/Vector.h"
#include "game/camera/modes/CameraMode.h"

namespace Game::Character {

class FPSCameraMode : public CameraMode {
 public:
  float rotX = 0, rotY = 0;
  bool targetHide = false;
  // While positive the camera looks along the target's forward direction.
  float activateTimeout = 0;

  Modes::Type Type() const override { return Modes::Type::FPS; }
  void Init() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void SetCameraTarget(Engine::Transform* target) override;
  void Reset() override;
  void PostUpdate() override;

  // The target's position plus the store's "TargetOffset", a world vector.
  Engine::Vector3 GetEyePos() const;

 protected:
  void RotateCamera(Engine::Vector2 look);
  void ShowTarget(bool show);
  void UpdateFOV();
  void UpdateDir();
  void UpdateTargetVisibility();

 private:
  // The camera at the eye, looking along the target's forward direction.
  void PlaceAtEye();
};

}  // namespace Game::Character
