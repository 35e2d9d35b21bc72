#pragma once
// One camera behaviour: it reads the typed inputs and its own parameter store and places the game
// camera once a frame after the frame step. The camera manager runs one mode at a time.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/math/Vector.h"
#include "game/camera/modes/ModeType.h"

namespace Engine {
class Camera;
class GameObject;
class Transform;
}  // namespace Engine

namespace Game::Character {

class CameraCollision;
class Config;
namespace Input {
class InputManager;
}

class CameraMode : public Engine::Component {
 public:
  // The head's height when there is no collision service to give its "HeadOffset".
  static constexpr float DefaultHeadOffset = 1.6f;
  static constexpr float CrouchHeadOffset = 1.2f;

  Engine::Ref<Engine::Transform> Target;
  bool ShowTargetDummy = false;
  bool EnableLiveGUI = false;
  std::string DefaultConfiguration = "Default";
  Engine::Ref<CameraCollision> collision;
  Engine::Ref<Input::InputManager> InputManager;
  Engine::Ref<Engine::Camera> ViewCamera;
  Engine::Ref<Config> config;
  Engine::Vector3 cameraTarget;
  float targetDistance = 0;
  bool disableInput = false;
  Engine::Ref<Engine::GameObject> targetDummy;

  virtual Modes::Type Type() const = 0;
  virtual void Init();
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}
  virtual void SetCameraTarget(Engine::Transform* target);
  // An unknown name, or the current one, changes nothing.
  virtual void SetCameraConfigMode(const std::string& mode);
  virtual void Reset() {}
  virtual void GameUpdate();
  virtual void FixedStepUpdate() {}
  virtual void PostUpdate() {}

  Config* Configuration() const;
  void EnableCollision(bool enable);
  void EnableOrthoCamera(bool on);
  bool IsOrthoCamera() const;
  void CreateTargetDummy();
  Engine::Vector3 GetTargetHeadPos() const;
  void UpdateTargetDummy();
  float GetZoomFactor() const;
  void DebugDraw() const;
  // An offset given in camera-relative form (x along the camera's horizontal right, y along world
  // up, z along its horizontal forward) as a world vector; the offset itself without a camera.
  Engine::Vector3 CameraRelative(Engine::Vector3 offset) const;
};

}  // namespace Game::Character
