#pragma once
// The one game camera: a camera mode per kind, one of them active, and a blend from the pose at
// each switch to the pose the new mode produces. It is also the camera side's clock: each frame
// step it refreshes the typed inputs before the mode runs; after the frame step the mode places the
// camera, the blend is applied and the camera effects play.
#include <map>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector.h"
#include "game/camera/modes/CameraMode.h"

namespace Engine {
class Camera;
class Transform;
}  // namespace Engine

namespace Game::Character {

class CameraManager : public Engine::Component {
 public:
  using OnTransitionFinished = std::function<void()>;

  // The blend state: a pose that closes on the camera's pose with a smoothing time that shrinks to
  // nothing over the blend's maximum time.
  class CameraTransform {
   public:
    CameraTransform() = default;
    explicit CameraTransform(const Engine::Camera& camera);

    Engine::Vector3 pos;
    Engine::Quaternion rot = Engine::Quaternion::Identity();
    float fov = 60;
    Engine::Vector3 posVel;
    Engine::Vector3 rotVel;
    float fovVel = 0;
    float timeout = 0;
    float speedRatio = 1;

    // One frame of the blend, written into the camera; true while still blending.
    bool Interpolate(Engine::Camera& camera, float speed, float timeMax);
  };

  static inline const Engine::Vector3 PointBounds = Engine::Vector3{1, 1, 1} * 0.1f;

  Engine::Ref<Engine::Camera> ViewCamera;
  float NormalTransitionSpeed = 0.5f;
  float NormalTransitionTimeMax = 1.0f;
  float FastTransitionSpeed = 0.2f;
  float FastTransitionTimeMax = 0.5f;
  bool FastTranslation = false;
  Engine::Ref<CameraMode> ActivateModeOnStart;
  Engine::Ref<Engine::Transform> CameraTarget;
  Engine::Event<> finishedCallbak;

  // The registered manager; else the first one in the scene, which is then kept.
  static CameraManager* Instance();

  void RegisterMode(CameraMode& mode);
  CameraMode* SetMode(CameraMode* mode, bool fastTranslation = false);
  // Raises "Camera Manager not contains moode for '{0}' mode type." for a kind not registered.
  CameraMode* SetMode(Modes::Type type, bool fast = false);
  CameraMode* GetCameraModeByType(Modes::Type type) const;
  CameraMode* GetCurrentCameraMode() const { return currMode.Get(); }
  void ResetCameraMode();
  void SetCameraTarget(Engine::Transform* target);
  void SetCameraStatus(bool status);
  void SetDefaultConfiguration(Modes::Type type, const std::string& configuration);
  Engine::ListenerId RegisterTransitionCallback(OnTransitionFinished callback);
  void UnregisterTransitionCallback(Engine::ListenerId id);
  float TransitionSpeed() const { return FastTranslation ? FastTransitionSpeed : NormalTransitionSpeed; }
  float TransitionTimeMax() const { return FastTranslation ? FastTransitionTimeMax : NormalTransitionTimeMax; }
  // Whether a box 0.1 a side around the point lies at least partly in the view.
  bool IsInCameraFrustrum(Engine::Vector3 point) const;
  void Initialize() {}

  bool InTransition() const { return transition; }
  const std::map<Modes::Type, Engine::Ref<CameraMode>>& RegisteredModes() const { return cameraModes; }

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;

 private:
  std::map<Modes::Type, Engine::Ref<CameraMode>> cameraModes;
  bool transition = false;
  Engine::Ref<CameraMode> currMode;
  CameraTransform oldModeTransform;
};

}  // namespace Game::Character
