#pragma once
// A simulated body: it carries the colliders of its object and children, moves under forces and
// gravity, and writes its pose back to its transform after each physics step.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/math/Geometry.h"
#include "engine/physics/PhysicsTypes.h"

namespace Engine {

namespace detail {
struct BodyState;
}

class Rigidbody final : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  float Mass() const { return mass_; }
  // A mass that is not positive and finite is refused with a log line.
  void SetMass(float mass);

  // Linear velocity of the centre of mass, m/s.
  Vector3 Velocity() const;
  void SetVelocity(Vector3 velocity);
  // Angular velocity in radians per second about world axes (the one rate the API gives in radians, as
  // the tuning values of bodies are written that way).
  Vector3 AngularVelocity() const;
  void SetAngularVelocity(Vector3 velocity);

  // The body's pose: its transform's world position and rotation.
  Vector3 Position() const;
  Quaternion Rotation() const;
  // Teleports the body, transform included.
  void SetPosition(Vector3 position);
  void SetRotation(Quaternion rotation);
  // Moves the body to the pose at the next physics step; a kinematic body sweeps there and pushes what
  // is in its way.
  void MovePosition(Vector3 position);
  void MoveRotation(Quaternion rotation);

  bool IsKinematic() const { return kinematic_; }
  void SetIsKinematic(bool kinematic);
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  // Linear and angular damping per second: each step scales the velocity by max(0, 1 - drag * dt).
  float Drag() const { return drag_; }
  void SetDrag(float drag);
  float AngularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  // Radians per second.
  float MaxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float value);

  // Centre of mass in the transform's local frame; computed from the colliders until set.
  Vector3 CenterOfMass() const;
  void SetCenterOfMass(Vector3 local);
  void ResetCenterOfMass();
  Vector3 WorldCenterOfMass() const;
  // Principal moments of inertia (kg·m²) and the rotation of their axes relative to the transform;
  // computed from the colliders until set.
  Vector3 InertiaTensor() const;
  void SetInertiaTensor(Vector3 inertia);
  Quaternion InertiaTensorRotation() const;
  void SetInertiaTensorRotation(Quaternion rotation);
  void ResetInertiaTensor();

  RigidbodyConstraints Constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints constraints);
  bool FreezeRotation() const { return HasConstraint(constraints_, RigidbodyConstraints::FreezeRotation); }
  void SetFreezeRotation(bool freeze);

  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  // Forces gather until the next physics step, which applies and then clears them.
  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  // In the body's own axes.
  void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  // A force through a world point, which also turns the body.
  void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
  // A blast at `position`: the force falls off linearly from full at the centre to zero at `radius`
  // (full everywhere for radius 0), measured to the nearest point of the body's colliders, and pushes
  // away from a centre lowered by `upwardsModifier`, so positive values also lift.
  void AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  // Velocity of the body at a world point, and at a point in its own frame.
  Vector3 GetPointVelocity(Vector3 worldPoint) const;
  Vector3 GetRelativePointVelocity(Vector3 localPoint) const;
  // The union of the bounds of its colliders (empty without colliders).
  Engine::Bounds ColliderBounds() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend struct detail::PhysicsAccess;
  bool CheckFinite(Vector3 v, const char* what) const;

  float mass_ = 1.0f;
  bool kinematic_ = false;
  bool useGravity_ = true;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  float maxAngularVelocity_ = 7.0f;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  bool comSet_ = false;
  Vector3 com_;
  bool inertiaSet_ = false;
  Vector3 inertia_{1, 1, 1};
  bool inertiaRotationSet_ = false;
  Quaternion inertiaRotation_;
  // Velocities kept while the body is out of the world, so a re-enabled body goes on as it was.
  Vector3 storedVelocity_;
  Vector3 storedAngularVelocity_;
  std::unique_ptr<detail::BodyState> state_;
};

}  // namespace Engine
