#pragma once
// The camera's collision service: how far toward the look-at point the view is clear, and how far
// behind it the camera may stand; the near plane shrinks when the camera comes close.
#include <memory>
#include <string_view>
#include <utility>

#include "engine/core/Component.h"
#include "game/camera/collision/ViewCollision.h"

namespace Engine {
class Camera;
}

namespace Game::Character {

class CameraCollision : public Engine::Component {
 public:
  static constexpr float DistanceToSwitchNearClipPlanes = 2.0f;
  static constexpr float LowDistanceNearClipPlanes = 0.07f;

  static CameraCollision* Instance();

  Engine::Ref<Engine::Camera> viewCamera;
  Engine::Ref<CollisionConfig> config;
  std::unique_ptr<TargetCollision> targetCollision;
  std::unique_ptr<SimpleCollision> simpleCollision;
  std::unique_ptr<VolumetricCollision> volumetricCollision;
  std::unique_ptr<SphericalCollision> sphericalCollision;
  bool Enabled = true;
  float standartNeapClipPlane = 0.01f;
  float cameraNearClipPlanes = 0.01f;

  // (the clear fraction from the head to the target, the collision distance) for a camera target,
  // the target's head, the camera's forward direction and the wanted distance.
  std::pair<float, float> ProcessCollision(Engine::Vector3 cameraTarget, Engine::Vector3 targetHead,
                                           Engine::Vector3 dir, float distance);
  // How far behind `from` along -dir the view is clear, at most `distance`: the selected algorithm's
  // answer alone (no head-to-target step, no near-plane change); `distance` when disabled or
  // without an algorithm.
  float ClearDistance(Engine::Vector3 from, Engine::Vector3 dir, float distance);
  // "Simple", "Spherical" or "Volumetric"; null for another name.
  ViewCollision* GetCollisionAlgorithm(std::string_view name) const;
  void SetCollisionConfig(const std::string& mode);
  void Enable(bool enable) { Enabled = enable; }
  ViewCollision::CollisionClass GetCollisionClass(const Engine::Collider& collider) const;
  float GetClipSpeed() const;
  float GetReturnSpeed() const;
  float GetTargetClipSpeed() const;
  float GetReturnTargetSpeed() const;
  float GetRaycastTolerance() const;
  float GetHeadOffset() const;
  void ControllCameraNearClipPlanes(float collisionDistance);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  CollisionConfig& Config() const;
};

}  // namespace Game::Character
