#pragma once
// Joints between the body of their object and a connected body (or the world when there is none).
#include <limits>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/math/Geometry.h"
#include "engine/physics/PhysicsTypes.h"

namespace Engine {

namespace detail {
struct JointState;
}

class Joint : public Component {
 public:
  ~Joint() override;

  Rigidbody* connectedBody() const { return connected_.Get(); }
  void SetConnectedBody(Rigidbody* body);
  // Anchor and axis in this object's local frame.
  Vector3 Anchor() const { return anchor_; }
  void SetAnchor(Vector3 anchor);
  Vector3 Axis() const { return axis_; }
  void SetAxis(Vector3 axis);
  // Anchor in the connected body's local frame (or world space without one). While automatic, it is
  // taken from where the anchor lies when the joint is made.
  Vector3 ConnectedAnchor() const { return connectedAnchor_; }
  void SetConnectedAnchor(Vector3 anchor);
  bool AutoConfigureConnectedAnchor() const { return autoConnectedAnchor_; }
  void SetAutoConfigureConnectedAnchor(bool on);
  // The joint breaks (and removes itself) once the force or torque it needs exceeds these.
  float BreakForce() const { return breakForce_; }
  void SetBreakForce(float force);
  float BreakTorque() const { return breakTorque_; }
  void SetBreakTorque(float torque);
  // Whether the two joined bodies still collide with each other.
  bool EnableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool on);

  bool IsBroken() const { return broken_; }
  // Raised with the break threshold when the joint breaks, just before it removes itself.
  Event<float> jointBroken;

  void OnEnable() final;
  void OnDisable() final;

 protected:
  Joint();
  void Changed();

 private:
  friend struct detail::PhysicsAccess;
  Ref<Rigidbody> connected_;
  Vector3 anchor_;
  Vector3 axis_{1, 0, 0};
  Vector3 connectedAnchor_;
  bool autoConnectedAnchor_ = true;
  float breakForce_ = std::numeric_limits<float>::infinity();
  float breakTorque_ = std::numeric_limits<float>::infinity();
  bool enableCollision_ = false;
  bool broken_ = false;
  std::unique_ptr<detail::JointState> state_;
};

// Holds two bodies in their relative pose.
class FixedJoint final : public Joint {};

// Turns about the axis through the anchor, optionally within limits.
class HingeJoint final : public Joint {
 public:
  bool UseLimits() const { return useLimits_; }
  void SetUseLimits(bool on);
  JointLimits Limits() const { return limits_; }
  // Degrees, within [-180, 180] with min not above max.
  void SetLimits(JointLimits limits);
  // Degrees this body has turned about the axis from where the joint was made, relative to the
  // connected body; positive by the right-hand rule about the world axis.
  float Angle() const;
  // Degrees per second about the axis.
  float Velocity() const;

 private:
  friend struct detail::PhysicsAccess;
  bool useLimits_ = false;
  JointLimits limits_;
};

// A ball joint with twist about the axis and swing about the swing axis and the third axis, as ragdoll
// limbs use. Limits in degrees.
class CharacterJoint final : public Joint {
 public:
  Vector3 SwingAxis() const { return swingAxis_; }
  void SetSwingAxis(Vector3 axis);
  float LowTwistLimit() const { return lowTwist_; }
  float HighTwistLimit() const { return highTwist_; }
  void SetTwistLimits(float low, float high);
  float Swing1Limit() const { return swing1_; }
  float Swing2Limit() const { return swing2_; }
  void SetSwingLimits(float swing1, float swing2);

 private:
  friend struct detail::PhysicsAccess;
  Vector3 swingAxis_{0, 1, 0};
  float lowTwist_ = -20;
  float highTwist_ = 70;
  float swing1_ = 40;
  float swing2_ = 40;
};

}  // namespace Engine
