#pragma once
// A wheel: a ray-cast suspension and a slip-based tyre acting on the body above it. It has no shape of
// its own; queries and contacts do not see it.
#include "engine/physics/Collider.h"

namespace Engine {

namespace detail {
struct WheelState;
}

class WheelCollider final : public Collider {
 public:
  WheelCollider();
  ~WheelCollider() override;

  float Radius() const { return radius_; }
  void SetRadius(float radius);
  // Travel of the wheel centre from its top position (the transform's, plus the centre) down along
  // the transform's -up.
  float SuspensionDistance() const { return suspensionDistance_; }
  void SetSuspensionDistance(float distance);
  // Spring (N/m) and damper (N·s/m) of the suspension.
  float Spring() const { return spring_; }
  void SetSpring(float spring);
  float Damper() const { return damper_; }
  void SetDamper(float damper);
  float WheelMass() const { return mass_; }
  void SetWheelMass(float mass);
  Vector3 Center() const { return center_; }
  void SetCenter(Vector3 center);

  // Drive torque (N·m, negative drives backwards) and brake torque (N·m, not negative).
  float MotorTorque() const { return motorTorque_; }
  void SetMotorTorque(float torque);
  float BrakeTorque() const { return brakeTorque_; }
  void SetBrakeTorque(float torque);
  // Degrees about the wheel's up axis; positive turns the wheel's front to the right.
  float SteerAngle() const { return steerAngle_; }
  void SetSteerAngle(float degrees);

  const WheelFrictionCurve& ForwardFriction() const { return forwardFriction_; }
  void SetForwardFriction(const WheelFrictionCurve& curve) { forwardFriction_ = curve; }
  const WheelFrictionCurve& SidewaysFriction() const { return sidewaysFriction_; }
  void SetSidewaysFriction(const WheelFrictionCurve& curve) { sidewaysFriction_ = curve; }

  bool IsGrounded() const;
  // Revolutions per minute, positive rolling forward.
  float Rpm() const;
  // False (and `hit` untouched) while the wheel is in the air.
  bool GetGroundHit(WheelHit& hit) const;
  // Where the wheel's mesh belongs now: on the suspension, steered and turned by its roll.
  void GetWorldPose(Vector3& position, Quaternion& rotation) const;

 protected:
  detail::ShapeDesc Describe() const override;

 private:
  friend struct detail::PhysicsAccess;
  float radius_ = 0.5f;
  float suspensionDistance_ = 0.3f;
  float spring_ = 35000.0f;
  float damper_ = 4500.0f;
  float mass_ = 20.0f;
  Vector3 center_;
  float motorTorque_ = 0;
  float brakeTorque_ = 0;
  float steerAngle_ = 0;
  WheelFrictionCurve forwardFriction_;
  WheelFrictionCurve sidewaysFriction_{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
  std::unique_ptr<detail::WheelState> wheel_;
};

}  // namespace Engine
