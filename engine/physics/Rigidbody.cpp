/*
 * Carries a body component that works in two modes, told apart by state_. While state_ is set,
 * velocity, mass frame and sleep state are read from or pushed to Bullet's btRigidBody and the
 * owning WorldImpl; without it, velocities and settings wait in fields and poses go straight to
 * the transform. Setters reject non-finite input with a logged error and keep the old value.
 * Forces and move targets are only recorded in state_ for the fixed step to use, whereas velocity
 * writes reach Bullet at once. Mass, centre and inertia changes go through RecomputeMass, and
 * readers of that frame call Flush first.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/physics/detail/Internal.h"

namespace Engine {

using detail::FromBt;
using detail::ToBt;

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() = default;

void Rigidbody::OnEnable() {
  // With no current physics world the body gets no live state here, and the setters go on storing
  // values in the fields.
  if (auto* w = detail::CurrentImpl()) w->AddBody(*this);
}

void Rigidbody::OnDisable() {
  if (state_ && state_->world) state_->world->RemoveBody(*this);
  // Clearing these keeps a velocity stored earlier from outlasting the disable; a setter called
  // afterwards can store a new one.
  storedVelocity_ = {};
  storedAngularVelocity_ = {};
}

// False means the caller must return without writing; one NaN let into the simulation would spread
// to whatever the body touches.
bool Rigidbody::CheckFinite(Vector3 v, const char* what) const {
  if (v.IsFinite()) return true;
  Log::Error("Rigidbody '{0}': refusing a {1} that is not a finite number", Name(), what);
  return false;
}

void Rigidbody::SetMass(float mass) {
  // Zero is refused as well because Bullet takes a mass of 0 to mean a static body.
  if (!std::isfinite(mass) || mass <= 0) {
    Log::Error("Rigidbody '{0}': refusing a mass of {1}; a body needs a positive, finite mass", Name(), mass);
    return;
  }
  mass_ = mass;
  if (state_) state_->world->RecomputeMass(*this);
}

Vector3 Rigidbody::Velocity() const { return state_ ? FromBt(state_->body->getLinearVelocity()) : storedVelocity_; }

void Rigidbody::SetVelocity(Vector3 velocity) {
  if (!CheckFinite(velocity, "velocity")) return;
  if (!state_) {
    storedVelocity_ = velocity;
    return;
  }
  btRigidBody& rb = *state_->body;
  // A live kinematic body ignores the call, since its motion comes from its pose; without live
  // state the value is stored whatever the flag says.
  if (kinematic_) return;
  // The linear factor is 0 on a frozen axis, so (3, 4, 0) with factor (1, 0, 1) becomes (3, 0, 0).
  rb.setLinearVelocity(ToBt(velocity) * rb.getLinearFactor());
  // Bullet does not move a sleeping body, so a non-zero velocity has to wake it; setting zero
  // leaves a sleeper asleep.
  if (velocity.SqrMagnitude() > 0) rb.activate(true);
}

Vector3 Rigidbody::AngularVelocity() const {
  return state_ ? FromBt(state_->body->getAngularVelocity()) : storedAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 velocity) {
  if (!CheckFinite(velocity, "angular velocity")) return;
  float m = velocity.Magnitude();
  // Scales the whole vector to keep the spin axis: with a limit of 7, (0, 14, 0) is multiplied by
  // 0.5 and becomes (0, 7, 0). It runs before the state_ test, so stored values obey the limit
  // too.
  if (m > maxAngularVelocity_ && m > 0) velocity *= maxAngularVelocity_ / m;
  if (!state_) {
    storedAngularVelocity_ = velocity;
    return;
  }
  btRigidBody& rb = *state_->body;
  if (kinematic_) return;
  rb.setAngularVelocity(ToBt(velocity) * rb.getAngularFactor());
  if (velocity.SqrMagnitude() > 0) rb.activate(true);
}

Vector3 Rigidbody::Position() const { return transform()->Position(); }
Quaternion Rigidbody::Rotation() const { return transform()->Rotation(); }

void Rigidbody::SetPosition(Vector3 position) {
  if (!CheckFinite(position, "position")) return;
  // The transform is written first because it holds the pose that Position() reports; the sync
  // then brings the live body into line without waiting for a step.
  transform()->SetPosition(position);
  if (state_) state_->world->SyncBody(*this);
}

void Rigidbody::SetRotation(Quaternion rotation) {
  if (!detail::Finite(rotation)) {
    Log::Error("Rigidbody '{0}': refusing a rotation that is not a finite number", Name());
    return;
  }
  transform()->SetRotation(rotation);
  if (state_) state_->world->SyncBody(*this);
}

void Rigidbody::MovePosition(Vector3 position) {
  if (!CheckFinite(position, "position")) return;
  if (!state_) {
    transform()->SetPosition(position);
    return;
  }
  // Only a target is recorded, so Position() still gives the old pose after this call, and a
  // second call before the target is used replaces the first. Without live state there is no step
  // to carry the move, hence the direct write above.
  state_->hasMovePosition = true;
  state_->movePosition = position;
}

void Rigidbody::MoveRotation(Quaternion rotation) {
  if (!detail::Finite(rotation)) {
    Log::Error("Rigidbody '{0}': refusing a rotation that is not a finite number", Name());
    return;
  }
  if (!state_) {
    transform()->SetRotation(rotation);
    return;
  }
  state_->hasMoveRotation = true;
  state_->moveRotation = rotation.Normalized();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  if (kinematic_ == kinematic) return;
  kinematic_ = kinematic;
  if (state_) {
    state_->world->RecomputeMass(*this);
    // Wakes the body so that one which had fallen asleep responds to its new mode.
    state_->body->activate(true);
  }
}

void Rigidbody::SetUseGravity(bool use) {
  if (useGravity_ == use) return;
  useGravity_ = use;
  if (state_) {
    state_->world->ApplyBodyFlags(*this);
    // A sleeping body would otherwise hang where it is after gravity is switched on.
    state_->body->activate(true);
  }
}

void Rigidbody::SetDrag(float drag) {
  if (!std::isfinite(drag) || drag < 0) {
    Log::Error("Rigidbody '{0}': refusing a drag of {1}; it must be finite and not negative", Name(), drag);
    return;
  }
  // Only the field changes; the live body is neither updated nor woken here.
  drag_ = drag;
}

void Rigidbody::SetAngularDrag(float drag) {
  if (!std::isfinite(drag) || drag < 0) {
    Log::Error("Rigidbody '{0}': refusing an angular drag of {1}; it must be finite and not negative", Name(), drag);
    return;
  }
  angularDrag_ = drag;
}

void Rigidbody::SetMaxAngularVelocity(float value) {
  if (!std::isfinite(value) || value < 0) {
    Log::Error("Rigidbody '{0}': refusing a maximum angular velocity of {1}; it must be finite and not negative",
               Name(), value);
    return;
  }
  // A lower limit does not slow a spin already under way here; SetAngularVelocity applies it to
  // later values.
  maxAngularVelocity_ = value;
}

// The mass frame of a body whose colliders were just added is built lazily; the readers flush first so
// set-up code reading them right after creating the body sees the values the next step will use.
Vector3 Rigidbody::CenterOfMass() const {
  if (state_) {
    state_->world->Flush();
    return FromBt(state_->comFrame.getOrigin());
  }
  // Without live state there is no centre worked out from colliders, so an unset centre reads as
  // the local origin.
  return comSet_ ? com_ : Vector3{};
}

void Rigidbody::SetCenterOfMass(Vector3 local) {
  if (!CheckFinite(local, "centre of mass")) return;
  // The flag, not the value, marks an override, so a centre of (0, 0, 0) can be set on purpose; it
  // holds until ResetCenterOfMass.
  comSet_ = true;
  com_ = local;
  if (state_) state_->world->RecomputeMass(*this);
}

void Rigidbody::ResetCenterOfMass() {
  comSet_ = false;
  if (state_) state_->world->RecomputeMass(*this);
}

Vector3 Rigidbody::WorldCenterOfMass() const {
  if (state_) {
    detail::WorldImpl* w = state_->world;
    w->Flush();
    // Bullet places a body's world transform at its centre of mass, so this needs no offset added.
    return FromBt(state_->body->getCenterOfMassPosition());
  }
  return transform()->Position() + transform()->Rotation() * CenterOfMass();
}

Vector3 Rigidbody::InertiaTensor() const {
  if (!state_) return inertiaSet_ ? inertia_ : Vector3::One();
  state_->world->Flush();
  // A kinematic body is answered from the override or from autoInertia, which is per unit of mass:
  // 0.4 at mass 5 gives 2. Bullet's inverse is not consulted for it.
  if (kinematic_) return inertiaSet_ ? inertia_ : state_->autoInertia * mass_;
  btVector3 inv = state_->body->getInvInertiaDiagLocal();
  // Bullet keeps the inverse, so 0.5 reads back as 2. An inverse of 0 means torque cannot turn
  // that axis; it is reported as 0, which also avoids dividing by zero.
  auto invert = [](btScalar v) { return v > 0 ? 1.0f / v : 0.0f; };
  return {invert(inv.x()), invert(inv.y()), invert(inv.z())};
}

void Rigidbody::SetInertiaTensor(Vector3 inertia) {
  // Zero is allowed per axis, unlike for mass, and matches the 0 that InertiaTensor() reports for
  // an axis that cannot turn.
  if (!inertia.IsFinite() || inertia.x < 0 || inertia.y < 0 || inertia.z < 0) {
    Log::Error("Rigidbody '{0}': refusing an inertia tensor of ({1}, {2}, {3}); it must be finite and not negative",
               Name(), inertia.x, inertia.y, inertia.z);
    return;
  }
  inertiaSet_ = true;
  inertia_ = inertia;
  if (state_) state_->world->RecomputeMass(*this);
}

Quaternion Rigidbody::InertiaTensorRotation() const {
  if (state_) {
    state_->world->Flush();
    return detail::RotationOf(state_->comFrame);
  }
  return inertiaRotationSet_ ? inertiaRotation_ : Quaternion::Identity();
}

void Rigidbody::SetInertiaTensorRotation(Quaternion rotation) {
  if (!detail::Finite(rotation)) {
    Log::Error("Rigidbody '{0}': refusing an inertia rotation that is not a finite number", Name());
    return;
  }
  inertiaRotationSet_ = true;
  inertiaRotation_ = rotation.Normalized();
  if (state_) state_->world->RecomputeMass(*this);
}

void Rigidbody::ResetInertiaTensor() {
  // Drops both overrides together, the diagonal and its rotation; the centre of mass override is
  // left as it is.
  inertiaSet_ = false;
  inertiaRotationSet_ = false;
  if (state_) state_->world->RecomputeMass(*this);
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
  // The mask drops bits outside the known freeze flags. ApplyBodyFlags has to run before the
  // velocities are multiplied below, so that the factors read there match the new constraints.
  constraints_ = constraints & RigidbodyConstraints::FreezeAll;
  if (!state_) return;
  state_->world->ApplyBodyFlags(*this);
  // Frozen axes stop at once, as they would under the solver.
  btRigidBody& rb = *state_->body;
  rb.setLinearVelocity(rb.getLinearVelocity() * rb.getLinearFactor());
  rb.setAngularVelocity(rb.getAngularVelocity() * rb.getAngularFactor());
}

void Rigidbody::SetFreezeRotation(bool freeze) {
  // Changes only the rotation bits, so frozen position axes stay frozen either way.
  SetConstraints(freeze ? constraints_ | RigidbodyConstraints::FreezeRotation
                        : constraints_ & ~RigidbodyConstraints::FreezeRotation);
}

bool Rigidbody::IsSleeping() const { return state_ && state_->body->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::Sleep() {
  if (!state_ || kinematic_) return;
  btRigidBody& rb = *state_->body;
  // Velocities are cleared before the state changes, or the body would resume its old motion on
  // waking. Forces already recorded in state_ are not cleared.
  rb.setLinearVelocity(btVector3(0, 0, 0));
  rb.setAngularVelocity(btVector3(0, 0, 0));
  rb.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (state_) state_->body->activate(true);
}

// ---- forces -------------------------------------------------------------------------------------

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  // Without live state a force is dropped, not stored for later as a velocity would be.
  if (!CheckFinite(force, "force") || !state_ || kinematic_) return;
  detail::BodyState& s = *state_;
  // Each mode has its own sum, so calls add up in any order and Velocity() does not change until
  // the sums are applied. Two forces of (0, 10, 0) leave (0, 20, 0) in force.
  switch (mode) {
    case ForceMode::Force:
      s.force += force;
      break;
    case ForceMode::Acceleration:
      s.acceleration += force;
      break;
    case ForceMode::Impulse:
      s.impulse += force;
      break;
    case ForceMode::VelocityChange:
      s.velocityChange += force;
      break;
  }
  // Waking is left as a request for the step; a zero force does not disturb a sleeping body.
  if (force.SqrMagnitude() > 0) s.wakeRequested = true;
}

void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) {
  if (!CheckFinite(force, "force")) return;
  // Only the rotation is applied, so the transform's scale does not alter the strength.
  AddForce(transform()->Rotation() * force, mode);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  if (!CheckFinite(torque, "torque") || !state_ || kinematic_) return;
  detail::BodyState& s = *state_;
  switch (mode) {
    case ForceMode::Force:
      s.torque += torque;
      break;
    case ForceMode::Acceleration:
      s.angularAcceleration += torque;
      break;
    case ForceMode::Impulse:
      s.angularImpulse += torque;
      break;
    case ForceMode::VelocityChange:
      s.angularVelocityChange += torque;
      break;
  }
  if (torque.SqrMagnitude() > 0) s.wakeRequested = true;
}

void Rigidbody::AddRelativeTorque(Vector3 torque, ForceMode mode) {
  if (!CheckFinite(torque, "torque")) return;
  AddTorque(transform()->Rotation() * torque, mode);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
  if (!CheckFinite(force, "force") || !CheckFinite(position, "position") || !state_ || kinematic_) return;
  // The arm runs from the centre of mass, not the transform's origin. An arm of (1, 0, 0) with
  // force (0, 10, 0) adds torque (0, 0, 10); a force through the centre adds none.
  Vector3 arm = position - WorldCenterOfMass();
  AddForce(force, mode);
  AddTorque(Vector3::Cross(arm, force), mode);
}

void Rigidbody::AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier, ForceMode mode) {
  if (!std::isfinite(force) || !std::isfinite(radius) || !std::isfinite(upwardsModifier) || !position.IsFinite() ||
      radius < 0) {
    Log::Error("Rigidbody '{0}': refusing an explosion with a value that is not finite or a negative radius", Name());
    return;
  }
  if (!state_ || kinematic_) return;
  state_->world->Flush();
  Vector3 com = WorldCenterOfMass();
  // Distance to the nearest point of the body's solid colliders; the centre of mass without any.
  float distance = Mathf::Infinity;
  for (Collider* c : state_->children)
    distance = std::min(distance, Vector3::Distance(c->ClosestPoint(position), position));
  if (!std::isfinite(distance)) distance = Vector3::Distance(com, position);
  // A radius of 0 means no limit and no falloff: this test is skipped and the full force applies
  // at any distance.
  if (radius > 0 && distance >= radius) return;
  // Linear falloff: at distance 2 with radius 8 the factor is 0.75, so a force of 100 pushes with
  // 75.
  float falloff = radius > 0 ? 1.0f - distance / radius : 1.0f;
  // Lowering the blast point tilts the push upwards without changing the falloff. With the centre
  // at (3, 0, 0), a blast at the origin and a modifier of 4, the direction is (0.6, 0.8, 0).
  Vector3 direction = (com - (position - Vector3::Up() * upwardsModifier)).Normalized();
  // The centre lies on the lowered blast point, which gives no direction, so the push goes
  // straight up.
  if (direction.SqrMagnitude() == 0) direction = Vector3::Up();
  AddForce(direction * (force * falloff), mode);
}

Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
  if (!state_) return {};
  const btRigidBody& rb = *state_->body;
  // Bullet wants the offset from the centre of mass in world axes and returns linear velocity plus
  // spin cross offset: spin (0, 2, 0) at offset (1, 0, 0) adds (0, 0, -2).
  return FromBt(rb.getVelocityInLocalPoint(ToBt(worldPoint) - rb.getCenterOfMassPosition()));
}

Vector3 Rigidbody::GetRelativePointVelocity(Vector3 localPoint) const {
  // Only the point is local; the velocity comes back in world axes.
  return GetPointVelocity(transform()->TransformPoint(localPoint));
}

Bounds Rigidbody::ColliderBounds() const {
  Bounds out;
  if (!state_) return out;
  state_->world->Flush();
  bool first = true;
  auto add = [&](Collider* c) {
    // Wheels and inactive colliders do not count; if nothing else is left, the default Bounds is
    // returned.
    if (!c->IsActiveAndEnabled() || dynamic_cast<WheelCollider*>(c)) return;
    Bounds b = c->bounds();
    // The first box replaces the default one; encapsulating into the default would stretch the
    // result to take in a box no collider has.
    if (first) {
      out = b;
      first = false;
    } else {
      out.Encapsulate(b);
    }
  };
  for (Collider* c : state_->children) add(c);
  for (Collider* c : state_->attached) add(c);
  return out;
}

}  // namespace Engine
