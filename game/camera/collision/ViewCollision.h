#pragma once
// What stands between the camera's target and the camera: the collision classes of colliders, the
// cast that finds how far along the head-to-target line the look-at point may go, and the three
// casts that find how far behind it the camera may stand.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/math/Geometry.h"
#include "engine/physics/PhysicsTypes.h"
#include "game/camera/modes/ModeType.h"

namespace Engine {
class Collider;
}

namespace Game::Character {

class CollisionConfig;

// Keeps the camera from stopping at its object, for every camera mode or for the listed ones.
class IgnoreCollision : public Engine::Component {
 public:
  std::vector<Modes::Type> NeededCameraMods;
};

// Marks an occluder that fades instead of stopping the camera.
class TransparentCollision : public Engine::Component {};

class ViewCollision {
 public:
  enum class CollisionClass { Collision = 0, Trigger = 1, Ignore = 2, IgnoreTransparent = 3 };

  static constexpr int kHitBuffer = 10;

  explicit ViewCollision(CollisionConfig& config) : config(&config) {}
  virtual ~ViewCollision() = default;

  // How far behind the point along -direction the camera may stand, wanting distance.
  virtual float Process(Engine::Vector3 cameraTarget, Engine::Vector3 direction, float distance) = 0;

  static CollisionClass GetCollisionClass(const Engine::Collider& collider, std::string_view ignoreTag,
                                          std::string_view transparentTag);
  static void UpdateTransparency(const Engine::Collider& collider);

 protected:
  CollisionClass ClassOf(const Engine::Collider& collider) const;
  // The distance to the nearest blocking hit less the tolerance (the wanted distance without
  // one), fading the transparent ones on the way; hits sorted nearest first.
  float Walk(std::vector<Engine::RaycastHit>& hits, float distance, float tolerance) const;
  float Clamp(float result, float distance) const;

  CollisionConfig* config;
};

class SimpleCollision final : public ViewCollision {
 public:
  using ViewCollision::ViewCollision;
  float Process(Engine::Vector3 cameraTarget, Engine::Vector3 direction, float distance) override;

  Engine::Ray ray;
  std::vector<Engine::RaycastHit> hits;
};

class SphericalCollision final : public ViewCollision {
 public:
  using ViewCollision::ViewCollision;
  float Process(Engine::Vector3 cameraTarget, Engine::Vector3 direction, float distance) override;

  Engine::Ray ray;
  std::vector<Engine::RaycastHit> hits;
};

// A cone of rays from round the point to round the camera; fixed buffers, nothing allocated per
// frame once the hit list has grown to its capacity.
class VolumetricCollision final : public ViewCollision {
 public:
  static constexpr float offset = -0.5f;
  static constexpr int maxRays = 10;

  explicit VolumetricCollision(CollisionConfig& config);
  float Process(Engine::Vector3 cameraTarget, Engine::Vector3 direction, float distance) override;

  std::vector<Engine::RaycastHit> hits;
  std::array<Engine::Ray, maxRays> rays;
  std::array<Engine::RaycastHit, kHitBuffer> currentHits;
};

// How far from the head toward the look-at point the view is clear.
class TargetCollision {
 public:
  static constexpr const char* Ignorecollisiontag = "IgnoreCollisionTag";
  static constexpr const char* Transparentcollisiontag = "TransparentCollisionTag";
  static constexpr const char* Targetsphereradius = "TargetSphereRadius";

  explicit TargetCollision(CollisionConfig& config);
  // The clear fraction of the way from the head to the target, in [0, 1].
  float CalculateTarget(Engine::Vector3 head, Engine::Vector3 target);

  std::vector<Engine::RaycastHit> hits;
  std::array<Engine::RaycastHit, ViewCollision::kHitBuffer> currentHits;
  CollisionConfig* config;
};

}  // namespace Game::Character
