#pragma once
// The on-foot camera: follows a smoothed target point from behind at the store's distance, lets
// the player look round, turns into the run direction, swings back behind the target after a
// pause in look input, pulls in when the view is blocked and turns onto the auto-aim target.
#include "engine/core/math/Vector.h"
#include "game/camera/input/InputFilter.h"
#include "game/camera/modes/CameraMode.h"

namespace Engine {
class GameObject;
}

namespace Game::Character {

class WaterSensor;

class ThirdPersonCameraMode : public CameraMode {
 public:
  float AutoResetTimeout = 1;
  float AutoResetSpeed = 1;
  bool AutoReset = true;
  bool LerpFromLastPos = true;
  bool offsetBool = false;
  Engine::Vector3 targetOffset;
  bool dbgRing = false;
  bool rotationInput = false;
  float rotationInputTimeout = 0;
  bool hasRotated = false;
  float rotX = 0, rotY = 0;
  float targetVelocity = 0;
  float collisionDistance = 0;
  float currCollisionTargetDist = 1;
  float collisionTargetDist = 1;
  float collisionTargetVelocity = 0;
  Engine::Vector3 targetPos;
  Engine::Vector3 lastTargetPos;
  Engine::Vector3 springVelocity;
  Engine::Ref<Engine::GameObject> debugRing;
  float activateTimeout = 0;
  float resetTimeout = 0;
  Input::PositionFilter targetFilter{10, 1};
  float AutoAimSensitivity = 1;
  float AutoAimDuration = 0.2f;
  float currentAutoAimDuration = 0;
  bool currentAutoAimPerformed = false;

  Modes::Type Type() const override { return Modes::Type::ThirdPerson; }
  void Init() override;
  void OnActivate() override;
  void Reset() override;
  void GameUpdate() override;
  void FixedStepUpdate() override;
  void PostUpdate() override;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // The store of this mode's kind on its object.
  virtual Config* FindConfig();
  // The target offset in camera-relative form.
  virtual Engine::Vector3 GetOffsetPos() const;
  // The time the swing-back countdown runs on.
  virtual float ResetClock() const;
  virtual bool WritesDrivingFlag() const { return true; }

  void RotateCamera(Engine::Vector2 look);
  void UpdateFollow();
  void UpdateDistance();
  void UpdateFOV();
  void UpdateDir();
  void UpdateAutoReset(Engine::Vector3& dir);
  void UpdateYRotation();
  void UpdateAutoAim();
  void UpdateCollision();

 private:
  void PlaceDebugRing(Engine::Vector2 zone);
  // Keeps the camera above the water its target swims in.
  void KeepAboveWater();

  // The water sensor of the followed target, looked up when the target changes.
  Engine::Ref<Engine::Transform> waterTarget;
  Engine::Ref<WaterSensor> targetWater;
};

// The same camera for big player characters, on its own store; the target offset is always the
// store's, the swing back runs on game time, and it leaves the hub's driving flag alone.
class ThirdPersonCameraModeBIG : public ThirdPersonCameraMode {
 public:
  Modes::Type Type() const override { return Modes::Type::ThirdPersonBig; }

 protected:
  Config* FindConfig() override;
  Engine::Vector3 GetOffsetPos() const override;
  float ResetClock() const override;
  bool WritesDrivingFlag() const override { return false; }
};

}  // namespace Game::Character
