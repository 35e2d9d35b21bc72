#pragma once
// The cameras of fast movers: the flight camera (rope flight, gliding) and the camera of every
// driven vehicle. Both follow a smoothed target point like the on-foot camera, read the look pad
// straight from the controls, pull back with speed and swing round towards the travel direction
// with a turn rate that grows while it turns.
#include "engine/core/math/Vector.h"
#include "game/camera/input/InputFilter.h"
#include "game/camera/modes/CameraMode.h"

namespace Engine {
class GameObject;
}

namespace Game::Character {

// The fields and steps the two modes share.
class SpeedFollowCameraMode : public CameraMode {
 public:
  bool LerpFromLastPos = true;
  bool dbgRing = false;
  bool rotationInput = false;
  float rotationInputTimeout = 0;
  float rotX = 0, rotY = 0;
  Engine::Vector3 targetVelocity;
  float collisionDistance = 0;
  float rollbackDistance = 0;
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
  Input::PositionFilter velocityFilter{10, 1};
  float autoRotSpeed = 0;

  void Init() override;
  void OnActivate() override;
  void Reset() override;
  void FixedStepUpdate() override;
  void PostUpdate() override;

 protected:
  virtual Config* FindConfig() = 0;
  virtual Engine::Vector3 GetOffsetPos() const;
  // The pitch held while the camera is placed by the target's heading.
  virtual float ActivationPitch() const = 0;
  virtual void UpdateAutoReset() = 0;
  // The fixed step's target point smoothing without a dead zone.
  virtual void SpringStep(float dt) = 0;
  virtual void BeforeDeadZone() {}
  virtual void AfterDir() {}

  void RotateCamera();
  void UpdateDistance();
  void UpdateFOV();
  void UpdateDir();
  void UpdateCollision();
};

class FlyCameraMode : public SpeedFollowCameraMode {
 public:
  bool autoCameraVelocityTurn = false;

  Modes::Type Type() const override { return Modes::Type::Fly; }
  void Init() override;
  void GameUpdate() override;

  // Minus the pitch of the look rotation of v, in radians; level for a zero vector.
  static float FlightPitch(Engine::Vector3 v);

 protected:
  Config* FindConfig() override;
  float ActivationPitch() const override;
  void UpdateAutoReset() override;
  void SpringStep(float dt) override;
  void AfterDir() override { lastTargetPos = targetPos; }
};

class VehicleCameraMode : public SpeedFollowCameraMode {
 public:
  // An extra camera-relative target offset for targets that bring none of their own.
  Engine::Vector3 offset;

  Modes::Type Type() const override { return Modes::Type::ThirdPersonVehicle; }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Config* FindConfig() override;
  Engine::Vector3 GetOffsetPos() const override;
  float ActivationPitch() const override;
  void UpdateAutoReset() override;
  void SpringStep(float dt) override;
  void BeforeDeadZone() override;
  void UpdateTargetVelocity();
};

}  // namespace Game::Character
