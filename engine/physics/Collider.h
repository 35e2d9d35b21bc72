#pragma once
// Colliders: the shapes bodies and the static world are made of. A collider without a body in its
// object or parents is static; colliders below a body move with it as parts of one compound.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/math/Geometry.h"
#include "engine/physics/PhysicsTypes.h"

namespace Engine {

class Rigidbody;

namespace detail {

struct ColliderState;

// The geometry of a collider in its transform's frame, with the transform's scale applied.
struct ShapeDesc {
  enum class Kind { None, Box, Sphere, Capsule, ConvexMesh, ConcaveMesh };
  Kind kind = Kind::None;
  Vector3 halfExtents;   // box
  float radius = 0;      // sphere, capsule
  float halfHeight = 0;  // capsule: half the length of its straight part, along the shape's local y
  Vector3 offset;        // shape origin in the transform's rotated (unscaled) frame
  Quaternion rotation;   // shape axes relative to the transform
  std::shared_ptr<const CollisionMesh> mesh;
  Vector3 meshScale{1, 1, 1};
  friend bool operator==(const ShapeDesc& a, const ShapeDesc& b);
};

}  // namespace detail

class Collider : public Component {
 public:
  ~Collider() override;

  bool IsTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);

  // The world box around the collider; empty while it is not in the world.
  Engine::Bounds bounds() const;
  // The body this collider moves with, or null for a static collider.
  Rigidbody* attachedRigidbody() const;

  // The material shared with other colliders; null means the default material.
  const std::shared_ptr<PhysicMaterial>& sharedMaterial() const { return sharedMaterial_; }
  void SetSharedMaterial(std::shared_ptr<PhysicMaterial> material);
  // This collider's own material: a copy of the shared one made on first use.
  std::shared_ptr<PhysicMaterial> material();
  void SetMaterial(std::shared_ptr<PhysicMaterial> material) { SetSharedMaterial(std::move(material)); }
  // The material contacts use: the shared one, or the default.
  const PhysicMaterial& EffectiveMaterial() const;

  // The point of the collider nearest to a world point; the point itself when inside. Concave meshes
  // answer the point itself.
  Vector3 ClosestPoint(Vector3 point) const;
  Vector3 ClosestPointOnBounds(Vector3 point) const;
  // A ray against this collider alone, ignoring layers and the trigger flag.
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;
  // The shape in its transform's frame with the current scale, for modules that read the geometry
  // (the navigation bake). The world frame is the transform's position and rotation.
  detail::ShapeDesc Shape() const { return Describe(); }

  void OnEnable() final;
  void OnDisable() final;

 protected:
  Collider();
  // The shape to build, in the transform's frame with its current scale.
  virtual detail::ShapeDesc Describe() const = 0;
  // Called after a size, centre or mesh changed.
  void ShapeChanged();
  // Logs and answers false for a value that is not finite or is negative.
  bool CheckLength(float value, const char* what) const;
  bool CheckVector(Vector3 value, const char* what, bool allowNegative) const;

 private:
  friend struct detail::PhysicsAccess;
  bool isTrigger_ = false;
  std::shared_ptr<PhysicMaterial> sharedMaterial_;
  bool ownsMaterial_ = false;
  std::unique_ptr<detail::ColliderState> state_;
};

// A primitive shape placed at a centre in its transform's frame.
class CenteredCollider : public Collider {
 public:
  Vector3 Center() const { return center_; }
  void SetCenter(Vector3 center);

 protected:
  CenteredCollider() = default;
  // The centre with the transform's scale applied: the shape's offset.
  Vector3 ScaledCenter() const;
  // Stores a checked length and rebuilds the shape; a refused value keeps the old one.
  void SetLength(float& field, float value, const char* what);

 private:
  Vector3 center_;
};

class BoxCollider final : public CenteredCollider {
 public:
  Vector3 Size() const { return size_; }
  void SetSize(Vector3 size);

 protected:
  detail::ShapeDesc Describe() const override;

 private:
  Vector3 size_{1, 1, 1};
};

class SphereCollider final : public CenteredCollider {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius) { SetLength(radius_, radius, "radius"); }

 protected:
  detail::ShapeDesc Describe() const override;

 private:
  float radius_ = 0.5f;
};

// A capsule along one local axis (0 x, 1 y, 2 z); its height includes the two caps and is never less
// than the diameter.
class CapsuleCollider final : public CenteredCollider {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius) { SetLength(radius_, radius, "radius"); }
  float Height() const { return height_; }
  void SetHeight(float height) { SetLength(height_, height, "height"); }
  int Direction() const { return direction_; }
  void SetDirection(int axis);

 protected:
  detail::ShapeDesc Describe() const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

// Triangles as a convex hull (which may move with a body) or as a concave surface (static only; on a
// body it is used as its hull).
class MeshCollider final : public Collider {
 public:
  const std::shared_ptr<const CollisionMesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<const CollisionMesh> mesh);
  bool Convex() const { return convex_; }
  void SetConvex(bool convex);

 protected:
  detail::ShapeDesc Describe() const override;

 private:
  std::shared_ptr<const CollisionMesh> mesh_;
  bool convex_ = false;
};

}  // namespace Engine
