#pragma once
// Value types of the physics module: force modes, body constraints, hits, contacts, materials and
// collision meshes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Geometry.h"

namespace Engine {

class Collider;
class Rigidbody;
class Transform;
class GameObject;

namespace detail {
struct PhysicsAccess;
}

// How AddForce and its siblings read their vector: a force (N, over the step, scaled by 1/mass), an
// acceleration (over the step, mass ignored), an impulse (N·s, scaled by 1/mass) or a change of velocity.
// Torques read the same way with the inertia in place of the mass.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// World-axis locks of a body's motion, combined as flags.
enum class RigidbodyConstraints : std::uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
  FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return static_cast<RigidbodyConstraints>(~static_cast<std::uint32_t>(a) &
                                           static_cast<std::uint32_t>(RigidbodyConstraints::FreezeAll));
}
// True when every flag of `flags` is set in `set`.
constexpr bool HasConstraint(RigidbodyConstraints set, RigidbodyConstraints flags) {
  return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flags)) == static_cast<std::uint32_t>(flags);
}

// Whether a query reports trigger colliders: the world's setting, never, or always.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// One hit of a ray or shape cast. Pointers are valid for the frame of the query only.
struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  // Triangle of a concave mesh collider; -1 for other shapes.
  int triangleIndex = -1;
  Collider* collider = nullptr;
  // The body the collider moves with; null for a static collider.
  Rigidbody* rigidbody = nullptr;
  // The body's transform when there is a body, else the collider's.
  Transform* transform() const;
};

// A point of contact seen from one side: the normal points from the other collider toward this one.
struct ContactPoint {
  Vector3 point;
  Vector3 normal;
  // Distance between the surfaces; negative when they overlap.
  float separation = 0;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// What a collision callback receives, seen from the receiving side. The object and its pointers are
// valid during the callback only.
class Collision {
 public:
  // The other side.
  Collider* collider() const { return collider_; }
  Rigidbody* rigidbody() const { return rigidbody_; }
  GameObject* gameObject() const;
  // The other body's transform, or the other collider's when it has no body.
  Transform* transform() const;

  // Empty in an exit callback.
  const std::vector<ContactPoint>& Contacts() const { return contacts_; }
  int ContactCount() const { return static_cast<int>(contacts_.size()); }
  // An empty contact (with a log line) out of range.
  ContactPoint GetContact(int index) const;
  // Total impulse the solver applied in the step to keep the two apart, pointing toward this side.
  Vector3 Impulse() const { return impulse_; }
  // The other side's velocity minus this side's, as they met (before the step's solver acted). Its
  // dot product with a contact normal is positive for bodies closing in.
  Vector3 RelativeVelocity() const { return relativeVelocity_; }

 private:
  friend struct detail::PhysicsAccess;
  Collider* collider_ = nullptr;
  Rigidbody* rigidbody_ = nullptr;
  std::vector<ContactPoint> contacts_;
  Vector3 impulse_;
  Vector3 relativeVelocity_;
};

// How the values of two touching materials combine. When the two name different modes, the later one
// in this list wins.
enum class PhysicMaterialCombine { Average, Minimum, Multiply, Maximum };

// Surface friction and bounce, shared between colliders and changeable at run time.
class PhysicMaterial {
 public:
  explicit PhysicMaterial(std::string name = "Default", float dynamicFriction = 0.6f, float staticFriction = 0.6f,
                          float bounciness = 0.0f);

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  float DynamicFriction() const { return dynamicFriction_; }
  // Negative or non-finite values are refused with a log line.
  void SetDynamicFriction(float value);
  float StaticFriction() const { return staticFriction_; }
  void SetStaticFriction(float value);
  float Bounciness() const { return bounciness_; }
  // Kept within [0, 1].
  void SetBounciness(float value);
  PhysicMaterialCombine FrictionCombine() const { return frictionCombine_; }
  void SetFrictionCombine(PhysicMaterialCombine mode) { frictionCombine_ = mode; }
  PhysicMaterialCombine BounceCombine() const { return bounceCombine_; }
  void SetBounceCombine(PhysicMaterialCombine mode) { bounceCombine_ = mode; }

  static float Combine(float a, float b, PhysicMaterialCombine modeA, PhysicMaterialCombine modeB);

 private:
  std::string name_;
  float dynamicFriction_;
  float staticFriction_;
  float bounciness_;
  PhysicMaterialCombine frictionCombine_ = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine_ = PhysicMaterialCombine::Average;
};

// Triangles for a mesh collider: three indices into the vertices per triangle, wound clockwise as
// seen from the side that rays hit.
struct CollisionMesh {
  std::vector<Vector3> vertices;
  std::vector<int> triangles;
  // A box of the given size, centred on the origin.
  static std::shared_ptr<CollisionMesh> Box(Vector3 size);
};

// A wheel's grip as a function of slip: rising to the extremum, falling to the asymptote, flat beyond.
struct WheelFrictionCurve {
  float extremumSlip = 0.4f;
  float extremumValue = 1.0f;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1.0f;
  // The friction coefficient at a slip (its magnitude is used).
  float Evaluate(float slip) const;
};

// Where and how a wheel touches the ground.
struct WheelHit {
  Vector3 point;
  Vector3 normal;
  Vector3 forwardDir;
  Vector3 sidewaysDir;
  // Suspension force along the normal, in newtons.
  float force = 0;
  // (wheel surface speed - ground speed) / max(|ground speed|, 1 m/s): 0 rolling, -1 locked, above 0 spinning.
  float forwardSlip = 0;
  // Sideways speed over max(|forward speed|, 1 m/s), the tangent of the slip angle; positive to the right.
  float sidewaysSlip = 0;
  Collider* collider = nullptr;
};

// Angle limits of a hinge, in degrees.
struct JointLimits {
  float min = 0;
  float max = 0;
};

}  // namespace Engine
