/*
 * Holds the collider settings and answers geometric queries about single colliders. Setters check
 * a value, store it and call ShapeChanged, which marks the collider in the physics world it
 * belongs to. Describe turns the settings and the transform's current scale into a ShapeDesc, and
 * bounds, ClosestPoint and Raycast start from a fresh one. Where a query also needs the Bullet
 * shape or the attached body, it calls Flush on the world first, so that pending changes are
 * applied before the state is read.
 */
#include "engine/physics/Collider.h"

#include <cmath>

#include "engine/physics/detail/Internal.h"

namespace Engine {

using detail::PhysicsAccess;
using detail::ShapeDesc;

// ---- value types --------------------------------------------------------------------------------

Transform* RaycastHit::transform() const {
  // A hit on a child collider reports the transform of the body it moves with, so callers reach
  // the moving object.
  if (rigidbody) return rigidbody->transform();
  return collider ? collider->transform() : nullptr;
}

// Gives the collider's own object even where transform() answers the body's, so the two can belong
// to different objects.
GameObject* Collision::gameObject() const { return collider_ ? collider_->gameObject() : nullptr; }

Transform* Collision::transform() const {
  if (rigidbody_) return rigidbody_->transform();
  return collider_ ? collider_->transform() : nullptr;
}

ContactPoint Collision::GetContact(int index) const {
  if (index < 0 || index >= ContactCount()) {
    Log::Error("Collision.GetContact: index {0} is outside the {1} contacts", index, ContactCount());
    return {};
  }
  return contacts_[static_cast<std::size_t>(index)];
}

// The fields start at 0.6, 0.6 and 0 and then go through the setters, so a refused argument leaves
// that default in place. The name is set first because the setters log it.
PhysicMaterial::PhysicMaterial(std::string name, float dynamicFriction, float staticFriction, float bounciness)
    : name_(std::move(name)), dynamicFriction_(0.6f), staticFriction_(0.6f), bounciness_(0) {
  SetDynamicFriction(dynamicFriction);
  SetStaticFriction(staticFriction);
  SetBounciness(bounciness);
}

void PhysicMaterial::SetDynamicFriction(float value) {
  if (!std::isfinite(value) || value < 0) {
    Log::Error("PhysicMaterial '{0}': refusing a dynamic friction of {1}; friction must be finite and not negative",
               name_, value);
    return;
  }
  dynamicFriction_ = value;
}

void PhysicMaterial::SetStaticFriction(float value) {
  if (!std::isfinite(value) || value < 0) {
    Log::Error("PhysicMaterial '{0}': refusing a static friction of {1}; friction must be finite and not negative",
               name_, value);
    return;
  }
  staticFriction_ = value;
}

// Finite values are clamped rather than refused: 1.5 becomes 1 and -0.2 becomes 0.
void PhysicMaterial::SetBounciness(float value) {
  if (!std::isfinite(value)) {
    Log::Error("PhysicMaterial '{0}': refusing a bounciness that is not a finite number", name_);
    return;
  }
  bounciness_ = Mathf::Clamp01(value);
}

// The mode with the higher enumerator value wins, so the order of the enumerators is the priority
// and swapping the two materials changes nothing. For 0.4 and 0.8 the results are 0.4 for Minimum,
// 0.32 for Multiply, 0.8 for Maximum and 0.6 for the average.
float PhysicMaterial::Combine(float a, float b, PhysicMaterialCombine modeA, PhysicMaterialCombine modeB) {
  switch (std::max(modeA, modeB)) {
    case PhysicMaterialCombine::Minimum:
      return std::min(a, b);
    case PhysicMaterialCombine::Multiply:
      return a * b;
    case PhysicMaterialCombine::Maximum:
      return std::max(a, b);
    default:
      return (a + b) * 0.5f;
  }
}

std::shared_ptr<CollisionMesh> CollisionMesh::Box(Vector3 size) {
  auto m = std::make_shared<CollisionMesh>();
  // Size is the full edge length, so (2, 4, 6) puts corners at 1, 2 and 3 on either side of the
  // origin.
  Vector3 h = size * 0.5f;
  for (int i = 0; i < 8; ++i) m->vertices.push_back({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
  // Each face wound clockwise seen from outside.
  m->triangles = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                  2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
  return m;
}

// Rises linearly to the extremum, moves linearly to the asymptote and stays there. With an
// extremum of 1 at slip 0.4, an asymptote of 0.5 at 0.8 and stiffness 1, slips of 0.2, 0.6 and 1
// give 0.5, 0.75 and 0.5. The sign of the slip is lost, so the caller has to supply the direction.
float WheelFrictionCurve::Evaluate(float slip) const {
  slip = std::fabs(slip);
  float value;
  if (slip <= extremumSlip) {
    // An extremum at slip 0 has no rising part; the test avoids dividing zero by zero.
    value = extremumSlip > 0 ? extremumValue * slip / extremumSlip : extremumValue;
  } else if (slip < asymptoteSlip) {
    float t = (slip - extremumSlip) / (asymptoteSlip - extremumSlip);
    value = extremumValue + (asymptoteValue - extremumValue) * t;
  } else {
    value = asymptoteValue;
  }
  return value * stiffness;
}

// ---- Collider -----------------------------------------------------------------------------------

Collider::Collider() = default;
// Defined here because the header only declares ColliderState, and unique_ptr needs the full type
// to delete it.
Collider::~Collider() = default;

void Collider::OnEnable() {
  if (auto* w = detail::CurrentImpl()) w->AddCollider(*this);
}

void Collider::OnDisable() {
  // Uses the world stored in the state, not the current one, so the collider leaves the world that
  // holds it.
  if (state_ && state_->world) state_->world->RemoveCollider(*this);
}

void Collider::SetIsTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

// Marks the collider without rebuilding anything here. A collider that is in no world needs no
// mark, since its settings are described afresh when asked for.
void Collider::ShapeChanged() {
  if (state_ && state_->world) state_->world->MarkDirty(*this);
}

bool Collider::CheckLength(float value, const char* what) const {
  if (std::isfinite(value) && value >= 0) return true;
  Log::Error("{0} '{1}': refusing a {2} of {3}; it must be finite and not negative", TypeName(), Name(), what, value);
  return false;
}

bool Collider::CheckVector(Vector3 value, const char* what, bool allowNegative) const {
  bool ok = value.IsFinite() && (allowNegative || (value.x >= 0 && value.y >= 0 && value.z >= 0));
  if (ok) return true;
  Log::Error("{0} '{1}': refusing a {2} of ({3}, {4}, {5}); it must be finite{6}", TypeName(), Name(), what, value.x,
             value.y, value.z, allowNegative ? "" : " and not negative");
  return false;
}

// Computed from the settings and transform as they are now, so a change still waiting for a Flush
// is already included.
Bounds Collider::bounds() const {
  if (!IsActiveAndEnabled()) return {};
  ShapeDesc d = Describe();
  return detail::ShapeBounds(d, detail::ShapeWorldFrame(*this, d));
}

Rigidbody* Collider::attachedRigidbody() const {
  if (state_) {
    state_->world->Flush();
    return state_ ? state_->body : nullptr;
  }
  // With no physics state, the nearest enabled body on the object itself or above it is the
  // answer.
  for (const Transform* t = transform(); t; t = t->Parent())
    if (auto* b = t->gameObject()->GetComponent<Rigidbody>(); b && b->IsActiveAndEnabled()) return b;
  return nullptr;
}

void Collider::SetSharedMaterial(std::shared_ptr<PhysicMaterial> material) {
  sharedMaterial_ = std::move(material);
  // Clearing the flag makes the next material() call copy this material instead of handing out one
  // that others may share.
  ownsMaterial_ = false;
}

// The copy replaces sharedMaterial_, so sharedMaterial() answers the instance from then on and
// later calls return the same one. A material named "Ice" yields "Ice (Instance)".
std::shared_ptr<PhysicMaterial> Collider::material() {
  if (!ownsMaterial_) {
    auto copy =
        sharedMaterial_ ? std::make_shared<PhysicMaterial>(*sharedMaterial_) : std::make_shared<PhysicMaterial>();
    copy->SetName(copy->Name() + " (Instance)");
    sharedMaterial_ = std::move(copy);
    ownsMaterial_ = true;
  }
  return sharedMaterial_;
}

const PhysicMaterial& Collider::EffectiveMaterial() const {
  static const PhysicMaterial defaultMaterial;
  return sharedMaterial_ ? *sharedMaterial_ : defaultMaterial;
}

Vector3 Collider::ClosestPoint(Vector3 point) const {
  if (!point.IsFinite()) return point;
  ShapeDesc d = Describe();
  const btCollisionShape* shape = nullptr;
  // A convex hull is the one kind that also passes its Bullet shape. The raw pointer is fetched
  // after Flush, as a rebuild could replace the shape; it stays null for a collider without state.
  if (d.kind == ShapeDesc::Kind::ConvexMesh) {
    if (state_ && state_->world) state_->world->Flush();
    shape = state_ ? state_->shape.get() : nullptr;
  }
  return detail::ShapeClosestPoint(d, shape, detail::ShapeWorldFrame(*this, d), point);
}

Vector3 Collider::ClosestPointOnBounds(Vector3 point) const { return bounds().ClosestPoint(point); }

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  // The negated comparison also refuses a NaN distance, while infinity is accepted.
  if (!IsActiveAndEnabled() || !ray.origin.IsFinite() || !ray.direction.IsFinite() || !(maxDistance >= 0)) return false;
  // A unit direction makes the returned distance a world length, whatever the length of the ray's
  // direction.
  Vector3 dir = ray.direction.Normalized();
  if (dir.SqrMagnitude() == 0) return false;
  ShapeDesc d = Describe();
  const btCollisionShape* shape = nullptr;
  if (d.kind == ShapeDesc::Kind::ConvexMesh || d.kind == ShapeDesc::Kind::ConcaveMesh) {
    if (state_ && state_->world) state_->world->Flush();
    shape = state_ ? state_->shape.get() : nullptr;
  }
  float distance = 0;
  Vector3 normal;
  int triangle = -1;
  if (!detail::ShapeRaycast(d, shape, detail::ShapeWorldFrame(*this, d), ray.origin, dir, maxDistance, distance, normal,
                            triangle))
    return false;
  hit.point = ray.origin + dir * distance;
  hit.normal = normal;
  hit.distance = distance;
  hit.triangleIndex = triangle;
  hit.collider = const_cast<Collider*>(this);
  // This can Flush, so it comes after the last use of the raw shape pointer.
  hit.rigidbody = attachedRigidbody();
  return true;
}

// ---- the shapes ---------------------------------------------------------------------------------

namespace {

// Sizes and radii need positive factors, so a mirrored scale of -2 counts as 2. ScaledCenter keeps
// the sign instead, which moves the centre to the mirrored side.
Vector3 AbsScale(const Transform* t) {
  Vector3 s = t->LossyScale();
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

}  // namespace

void CenteredCollider::SetCenter(Vector3 center) {
  if (!CheckVector(center, "centre", true)) return;
  center_ = center;
  ShapeChanged();
}

Vector3 CenteredCollider::ScaledCenter() const { return Vector3::Scale(center_, transform()->LossyScale()); }

void CenteredCollider::SetLength(float& field, float value, const char* what) {
  if (!CheckLength(value, what)) return;
  field = value;
  ShapeChanged();
}

void BoxCollider::SetSize(Vector3 size) {
  if (!CheckVector(size, "size", false)) return;
  size_ = size;
  ShapeChanged();
}

ShapeDesc BoxCollider::Describe() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Box;
  d.halfExtents = Vector3::Scale(size_, AbsScale(transform())) * 0.5f;
  d.offset = ScaledCenter();
  return d;
}

ShapeDesc SphereCollider::Describe() const {
  Vector3 a = AbsScale(transform());
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Sphere;
  // A sphere cannot be stretched, so the largest factor wins: radius 0.5 under scale (1, 3, 2)
  // becomes 1.5.
  d.radius = radius_ * std::max({a.x, a.y, a.z});
  d.offset = ScaledCenter();
  return d;
}

void CapsuleCollider::SetDirection(int axis) {
  if (axis < 0 || axis > 2) {
    Log::Error("CapsuleCollider '{0}': refusing direction {1}; it is 0 (x), 1 (y) or 2 (z)", Name(), axis);
    return;
  }
  direction_ = axis;
  ShapeChanged();
}

ShapeDesc CapsuleCollider::Describe() const {
  Vector3 a = AbsScale(transform());
  float along = a[direction_];
  // The remainder picks the other two axes; direction 2 gives axes 0 and 1.
  float across = std::max(a[(direction_ + 1) % 3], a[(direction_ + 2) % 3]);
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Capsule;
  d.radius = radius_ * across;
  // Half the scaled height less one cap. Radius 0.5 and height 2 with a scale of 2 along the axis
  // give 2 - 0.5 = 1.5; height 0.5 would give -0.25, so it becomes 0 and the capsule is a sphere.
  d.halfHeight = std::max(0.0f, height_ * along * 0.5f - d.radius);
  d.offset = ScaledCenter();
  // Bullet's capsule lies along y; turn it onto the chosen axis.
  if (direction_ == 0) d.rotation = Quaternion::AngleAxis(-90, Vector3::Forward());
  if (direction_ == 2) d.rotation = Quaternion::AngleAxis(90, Vector3::Right());
  return d;
}

void MeshCollider::SetSharedMesh(std::shared_ptr<const CollisionMesh> mesh) {
  mesh_ = std::move(mesh);
  ShapeChanged();
}

void MeshCollider::SetConvex(bool convex) {
  if (convex_ == convex) return;
  convex_ = convex;
  ShapeChanged();
}

ShapeDesc MeshCollider::Describe() const {
  ShapeDesc d;
  // Without a mesh the kind stays None, which the navigation bake skips.
  if (!mesh_) return d;
  d.kind = convex_ ? ShapeDesc::Kind::ConvexMesh : ShapeDesc::Kind::ConcaveMesh;
  d.mesh = mesh_;
  // Keeps the signs, unlike the primitives, so a negative scale mirrors the vertices.
  d.meshScale = transform()->LossyScale();
  return d;
}

}  // namespace Engine
