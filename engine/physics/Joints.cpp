/*
 * Stores joint settings and builds the Bullet constraints that enforce them. Most setters check a
 * value, store it and mark the joint and its world dirty; WorldImpl::RebuildJoint then replaces
 * the constraint. The joint's frame is captured relative to both bodies when the joint is first
 * built and reused until Changed discards it or a body differs. The hinge's Angle and Velocity are
 * measured from those same frames, so they read zero or fail over to 0 until a rebuild has
 * captured them.
 */
#include "engine/physics/Joints.h"

#include <cmath>

#include "engine/physics/detail/Internal.h"

namespace Engine {

using detail::FromBt;
using detail::JointState;
using detail::MakeTransform;
using detail::PhysicsAccess;
using detail::ToBt;

// ---- the component ------------------------------------------------------------------------------

Joint::Joint() = default;
Joint::~Joint() = default;

void Joint::OnEnable() {
  // A broken joint stays broken: enabling the component again does not add it to the world.
  if (broken_) return;
  if (auto* w = detail::CurrentImpl()) w->AddJoint(*this);
}

void Joint::OnDisable() {
  if (state_ && state_->world) state_->world->RemoveJoint(*this);
}

// Discarding the frames makes the current pose the new rest pose. A hinge standing at 30 degrees
// when its anchor is changed therefore reads 0 after the rebuild.
void Joint::Changed() {
  if (!state_) return;
  // A joint that is reconfigured is made afresh from where its bodies stand.
  state_->framesKnown = false;
  state_->dirty = true;
  state_->world->jointsDirty = true;
}

void Joint::SetConnectedBody(Rigidbody* body) {
  connected_ = body;
  Changed();
}

void Joint::SetAnchor(Vector3 anchor) {
  if (!anchor.IsFinite()) {
    Log::Error("{0} '{1}': refusing an anchor that is not a finite number", TypeName(), Name());
    return;
  }
  anchor_ = anchor;
  Changed();
}

void Joint::SetAxis(Vector3 axis) {
  // The limit is on the squared length, so axes shorter than 1e-6 are refused. Others are stored
  // at their own length and normalised in RebuildJoint.
  if (!axis.IsFinite() || axis.SqrMagnitude() < 1e-12f) {
    Log::Error("{0} '{1}': refusing an axis that is zero or not a finite number", TypeName(), Name());
    return;
  }
  axis_ = axis;
  Changed();
}

void Joint::SetConnectedAnchor(Vector3 anchor) {
  if (!anchor.IsFinite()) {
    Log::Error("{0} '{1}': refusing a connected anchor that is not a finite number", TypeName(), Name());
    return;
  }
  connectedAnchor_ = anchor;
  // Without this the next rebuild would overwrite the given anchor with a computed one.
  autoConnectedAnchor_ = false;
  Changed();
}

void Joint::SetAutoConfigureConnectedAnchor(bool on) {
  autoConnectedAnchor_ = on;
  Changed();
}

void Joint::SetBreakForce(float force) {
  // Infinity passes and means that this limit never breaks the joint.
  if (std::isnan(force) || force < 0) {
    Log::Error("{0} '{1}': refusing a break force of {2}; it must not be negative", TypeName(), Name(), force);
    return;
  }
  breakForce_ = force;
}

void Joint::SetBreakTorque(float torque) {
  if (std::isnan(torque) || torque < 0) {
    Log::Error("{0} '{1}': refusing a break torque of {2}; it must not be negative", TypeName(), Name(), torque);
    return;
  }
  breakTorque_ = torque;
}

void Joint::SetEnableCollision(bool on) {
  enableCollision_ = on;
  Changed();
}

// Marks the joint dirty by hand instead of through Changed, because the frames must survive:
// limits count from the rest pose, and capturing it again would move their zero to the present
// angle.
void HingeJoint::SetUseLimits(bool on) {
  useLimits_ = on;
  if (JointState* s = PhysicsAccess::State(*this)) {
    s->dirty = true;
    s->world->jointsDirty = true;
  }
}

void HingeJoint::SetLimits(JointLimits limits) {
  // The order matters because Bullet treats a lower limit above the upper one as no limit. Equal
  // values are accepted.
  if (!std::isfinite(limits.min) || !std::isfinite(limits.max) || limits.min > limits.max || limits.min < -180 ||
      limits.max > 180) {
    Log::Error("HingeJoint '{0}': refusing limits [{1}, {2}]; they must lie within [-180, 180] in order", Name(),
               limits.min, limits.max);
    return;
  }
  limits_ = limits;
  if (JointState* s = PhysicsAccess::State(*this)) {
    s->dirty = true;
    s->world->jointsDirty = true;
  }
}

namespace {

// The joint's frame in world space now, from the two bodies' poses.
bool JointWorldFrames(const Joint& j, btTransform& a, btTransform& b) {
  JointState* js = PhysicsAccess::State(j);
  if (!js || !js->framesKnown || !js->bodyA) return false;
  const Transform* ta = js->bodyA->transform();
  a = MakeTransform(ta->Position(), ta->Rotation()) * js->localA;
  if (js->bodyB) {
    const Transform* tb = js->bodyB->transform();
    b = MakeTransform(tb->Position(), tb->Rotation()) * js->localB;
  } else {
    // Without a connected body, localB is already a world frame.
    b = js->localB;
  }
  return true;
}

}  // namespace

float HingeJoint::Angle() const {
  btTransform a, b;
  if (!JointWorldFrames(*this, a, b)) return 0;
  // Twist of this body's frame about the hinge (the frames' z) relative to the connected one.
  btQuaternion qa, qb;
  a.getBasis().getRotation(qa);
  b.getBasis().getRotation(qb);
  // The rotation from the connected frame to this one. Both frames share their axes at capture, so
  // it starts as the identity and the angle as 0.
  btQuaternion rel = qb.inverse() * qa;
  float angle = 2.0f * std::atan2(rel.z(), rel.w()) * Mathf::Rad2Deg;
  // A rotation has two quaternions of opposite sign. For a quarter turn, z and w of 0.707 give 90
  // degrees, but -0.707 for both gives -270, which is wrapped back to 90.
  return Mathf::DeltaAngle(0, angle);
}

float HingeJoint::Velocity() const {
  btTransform a, b;
  if (!JointWorldFrames(*this, a, b)) return 0;
  JointState* js = PhysicsAccess::State(*this);
  // Column 2 is the frame's z, the hinge axis in world space. Only the relative spin about it
  // counts: 2 and 0.5 radians per second along the axis give 1.5, or about 86 degrees per second.
  Vector3 axis = FromBt(a.getBasis().getColumn(2));
  Vector3 wa = js->bodyA->AngularVelocity();
  Vector3 wb = js->bodyB ? js->bodyB->AngularVelocity() : Vector3{};
  return Vector3::Dot(wa - wb, axis) * Mathf::Rad2Deg;
}

// The axis need not be perpendicular to the main one; RebuildJoint removes the part that lies
// along it.
void CharacterJoint::SetSwingAxis(Vector3 axis) {
  if (!axis.IsFinite() || axis.SqrMagnitude() < 1e-12f) {
    Log::Error("CharacterJoint '{0}': refusing a swing axis that is zero or not a finite number", Name());
    return;
  }
  swingAxis_ = axis;
  Changed();
}

void CharacterJoint::SetTwistLimits(float low, float high) {
  if (!std::isfinite(low) || !std::isfinite(high) || low > high || low < -180 || high > 180) {
    Log::Error("CharacterJoint '{0}': refusing twist limits [{1}, {2}]; they must lie within [-180, 180] in order",
               Name(), low, high);
    return;
  }
  lowTwist_ = low;
  highTwist_ = high;
  Changed();
}

// Each value is a half-angle applied to both sides, so 40 allows -40 to 40. RebuildJoint caps the
// applied angles, while the stored ones stay as given.
void CharacterJoint::SetSwingLimits(float swing1, float swing2) {
  if (!std::isfinite(swing1) || !std::isfinite(swing2) || swing1 < 0 || swing2 < 0 || swing1 > 180 || swing2 > 180) {
    Log::Error("CharacterJoint '{0}': refusing swing limits {1} and {2}; they must lie within [0, 180]", Name(), swing1,
               swing2);
    return;
  }
  swing1_ = swing1;
  swing2_ = swing2;
  Changed();
}

// ---- the constraint -----------------------------------------------------------------------------

namespace detail {
namespace {

// Looks at the joint's own object and not its parents, and skips a body that has no physics state
// yet.
Rigidbody* OwnBody(const Joint& j) {
  for (auto& c : j.gameObject()->Components())
    if (auto* b = dynamic_cast<Rigidbody*>(c.get()); b && PhysicsAccess::State(*b)) return b;
  return nullptr;
}

Vector3 AnyPerpendicular(Vector3 v) {
  Vector3 p = Vector3::Cross(v, Vector3::Up());
  // A vector along Up leaves a cross product near zero, so Right takes over as the helper.
  if (p.SqrMagnitude() < 1e-6f) p = Vector3::Cross(v, Vector3::Right());
  return p.Normalized();
}

btMatrix3x3 Columns(Vector3 x, Vector3 y, Vector3 z) {
  // Bullet's constructor takes its numbers row by row, so the axes are interleaved to end up as
  // columns.
  return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

}  // namespace

void WorldImpl::RebuildJoint(Joint& j) {
  JointState* js = PhysicsAccess::State(j);
  // Cleared before the early returns, so a joint that cannot be built now is not tried again until
  // something marks it dirty.
  js->dirty = false;
  if (js->constraint) {
    // The world holds a plain pointer to the constraint, so it has to be removed there before it
    // is destroyed.
    dynamics.removeConstraint(js->constraint.get());
    js->constraint.reset();
  }
  if (j.IsBroken() || !j.IsActiveAndEnabled()) return;
  Rigidbody* a = OwnBody(j);
  if (!a) {
    if (!js->warnedNoBody) Log::Warning("{0} '{1}' needs a Rigidbody on its object", j.TypeName(), j.Name());
    js->warnedNoBody = true;
    return;
  }
  Rigidbody* b = j.connectedBody();
  // A connected body that was destroyed leaves the joint slack rather than pinned to the world.
  if (!b && PhysicsAccess::ConnectedWasSet(j)) return;
  if (b && (!PhysicsAccess::State(*b) || b == a)) return;

  // Keeping known frames preserves the rest pose when, for example, just the limits changed.
  if (!js->framesKnown || js->bodyA != a || js->bodyB != b) {
    const Transform* t = j.transform();
    Vector3 anchor = t->TransformPoint(j.Anchor());
    Vector3 x = t->TransformDirection(j.Axis()).Normalized();
    Vector3 y;
    if (auto* cj = dynamic_cast<CharacterJoint*>(&j)) {
      Vector3 s = t->TransformDirection(cj->SwingAxis());
      // Subtracts the part of the swing axis along x: for x = (1, 0, 0) and s = (1, 1, 0) this
      // leaves (0, 1, 0). Parallel axes leave nothing and fall to the next step.
      y = (s - x * Vector3::Dot(s, x)).Normalized();
    }
    if (y.SqrMagnitude() == 0) y = AnyPerpendicular(x);
    btMatrix3x3 basis;
    if (dynamic_cast<HingeJoint*>(&j)) {
      // Bullet turns hinges about the frame's z.
      Vector3 px = y, pz = x, py = Vector3::Cross(pz, px);
      basis = Columns(px, py, pz);
    } else {
      basis = Columns(x, y, Vector3::Cross(x, y));
    }
    btTransform jointWorld(basis, ToBt(anchor));
    const Transform* ta = a->transform();
    // Stored relative to the transform, which JointWorldFrames relies on, and not to the centre of
    // mass.
    js->localA = MakeTransform(ta->Position(), ta->Rotation()).inverse() * jointWorld;
    if (b) {
      const Transform* tb = b->transform();
      btTransform poseB = MakeTransform(tb->Position(), tb->Rotation());
      if (j.AutoConfigureConnectedAnchor()) {
        // The computed anchor is written back, so ConnectedAnchor() reports the point in use.
        PhysicsAccess::ConnectedAnchor(j) = tb->InverseTransformPoint(anchor);
        js->localB = poseB.inverse() * jointWorld;
      } else {
        js->localB = poseB.inverse() * btTransform(basis, ToBt(tb->TransformPoint(j.ConnectedAnchor())));
      }
    } else {
      if (j.AutoConfigureConnectedAnchor()) {
        PhysicsAccess::ConnectedAnchor(j) = anchor;
        js->localB = jointWorld;
      } else {
        // With no connected body the given anchor is read as a world position.
        js->localB = btTransform(basis, ToBt(j.ConnectedAnchor()));
      }
    }
    js->bodyA = a;
    js->bodyB = b;
    js->framesKnown = true;
  }

  BodyState* sa = PhysicsAccess::State(*a);
  BodyState* sb = b ? PhysicsAccess::State(*b) : nullptr;
  btRigidBody& ra = *sa->body;
  btRigidBody& rbB = sb ? *sb->body : btTypedConstraint::getFixedBody();
  // Bullet places a body's origin at its centre of mass. With that centre at (0, 1, 0) and no
  // rotation, an anchor at (0, 1.5, 0) becomes (0, 0.5, 0).
  btTransform fa = sa->comFrame.inverse() * js->localA;
  btTransform fb = sb ? sb->comFrame.inverse() * js->localB : js->localB;

  if (auto* h = dynamic_cast<HingeJoint*>(&j)) {
    auto hinge = std::make_unique<btHingeConstraint>(ra, rbB, fa, fb, false);
    if (h->UseLimits()) hinge->setLimit(h->Limits().min * Mathf::Deg2Rad, h->Limits().max * Mathf::Deg2Rad);
    js->constraint = std::move(hinge);
  } else if (auto* c = dynamic_cast<CharacterJoint*>(&j)) {
    auto dof = std::make_unique<btGeneric6DofSpring2Constraint>(ra, rbB, fa, fb, RO_XYZ);
    // Equal linear limits of zero hold the two anchors together.
    dof->setLinearLowerLimit(btVector3(0, 0, 0));
    dof->setLinearUpperLimit(btVector3(0, 0, 0));
    // The middle axis of the angle decomposition cannot reach a right angle.
    float s1 = std::min(c->Swing1Limit(), 89.0f) * Mathf::Deg2Rad;
    float s2 = std::min(c->Swing2Limit(), 179.0f) * Mathf::Deg2Rad;
    // The components are twist about x, swing 1 about y and swing 2 about z, matching the basis
    // built above.
    dof->setAngularLowerLimit(btVector3(c->LowTwistLimit() * Mathf::Deg2Rad, -s1, -s2));
    dof->setAngularUpperLimit(btVector3(c->HighTwistLimit() * Mathf::Deg2Rad, s1, s2));
    js->constraint = std::move(dof);
  } else {
    // A joint that is neither a hinge nor a character joint holds its bodies rigidly together.
    js->constraint = std::make_unique<btFixedConstraint>(ra, rbB, fa, fb);
  }
  float limit = std::min(j.BreakForce(), j.BreakTorque());
  // Bullet compares one impulse, so the smaller limit decides and is multiplied by the step time:
  // 100 at 0.02 seconds gives 2.
  js->constraint->setBreakingImpulseThreshold(std::isfinite(limit) ? limit * lastDt : SIMD_INFINITY);
  // The flag disables collision between the joined bodies, hence the negation.
  dynamics.addConstraint(js->constraint.get(), !j.EnableCollision());
  // A sleeping body would not respond to the new constraint until something else woke it.
  ra.activate(true);
  if (sb) sb->body->activate(true);
}

}  // namespace detail
}  // namespace Engine
