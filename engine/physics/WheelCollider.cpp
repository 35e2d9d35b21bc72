/*
 * Stores the settings of a wheel and reports its simulated motion. Each setter checks its value
 * first and leaves the old one in place on refusal. The readers take their results from wheel_,
 * which may be null; the wheel then counts as airborne, not turning and hanging at full suspension
 * travel.
 */
#include "engine/physics/WheelCollider.h"

#include <cmath>

#include "engine/physics/detail/Internal.h"

namespace Engine {

WheelCollider::WheelCollider() = default;
WheelCollider::~WheelCollider() = default;

void WheelCollider::SetRadius(float radius) {
  if (!CheckLength(radius, "radius")) return;
  radius_ = radius;
}

void WheelCollider::SetSuspensionDistance(float distance) {
  if (!CheckLength(distance, "suspension distance")) return;
  suspensionDistance_ = distance;
}

void WheelCollider::SetSpring(float spring) {
  if (!CheckLength(spring, "spring")) return;
  spring_ = spring;
}

void WheelCollider::SetDamper(float damper) {
  if (!CheckLength(damper, "damper")) return;
  damper_ = damper;
}

void WheelCollider::SetWheelMass(float mass) {
  // NaN compares false with everything, so the sign test alone would let it through.
  if (!std::isfinite(mass) || mass <= 0) {
    Log::Error("WheelCollider '{0}': refusing a wheel mass of {1}; it must be positive and finite", Name(), mass);
    return;
  }
  mass_ = mass;
}

void WheelCollider::SetCenter(Vector3 center) {
  if (!CheckVector(center, "centre", true)) return;
  center_ = center;
}

void WheelCollider::SetMotorTorque(float torque) {
  if (!std::isfinite(torque)) {
    Log::Error("WheelCollider '{0}': refusing a motor torque that is not a finite number", Name());
    return;
  }
  motorTorque_ = torque;
}

void WheelCollider::SetBrakeTorque(float torque) {
  if (!CheckLength(torque, "brake torque")) return;
  brakeTorque_ = torque;
}

void WheelCollider::SetSteerAngle(float degrees) {
  if (!std::isfinite(degrees)) {
    Log::Error("WheelCollider '{0}': refusing a steer angle that is not a finite number", Name());
    return;
  }
  steerAngle_ = degrees;
}

bool WheelCollider::IsGrounded() const { return wheel_ && wheel_->grounded; }

// omega is in radians per second: 2π of them make one turn a second, which gives 60.
float WheelCollider::Rpm() const { return wheel_ ? wheel_->omega * 60.0f / (2.0f * Mathf::PI) : 0.0f; }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  if (!wheel_ || !wheel_->grounded) return false;
  hit = wheel_->hit;
  return true;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
  const Transform* t = transform();
  Quaternion r = t->Rotation();
  float extension = wheel_ ? wheel_->extension : suspensionDistance_;
  // The extension is a world length along the rotated up axis, so the transform's scale does not
  // stretch it.
  position = t->TransformPoint(center_) - (r * Vector3::Up()) * extension;
  float spin = wheel_ ? wheel_->spin : 0.0f;
  // The rightmost turn applies first: roll about the axle, then steer, then the transform. With
  // roll and steer swapped, the steering axis would tumble with the wheel.
  rotation = r * Quaternion::AngleAxis(steerAngle_, Vector3::Up()) * Quaternion::AngleAxis(spin, Vector3::Right());
}

detail::ShapeDesc WheelCollider::Describe() const {
  detail::ShapeDesc d;
  d.kind = detail::ShapeDesc::Kind::None;
  d.radius = radius_;
  // The offset is scaled but not rotated: a centre of (0, 1, 0) at scale 2 gives (0, 2, 0). The
  // radius stays unscaled.
  d.offset = Vector3::Scale(center_, transform()->LossyScale());
  return d;
}

}  // namespace Engine
