/*
 * Keeps local placement as the source of truth and derives world placement from it on demand.
 * Setters convert a world value into the parent's space, store it, mark this transform and its
 * subtree dirty and stamp a new version; the next world read refreshes the cache, parents first.
 * Marking can stop early because everything below a dirty transform is dirty too, so any code that
 * edits local values or links must call MarkWorldDirty and Touch afterwards. Point and vector
 * conversions don't use the cache but walk the parent chain through the local values.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/detail/WorldAccess.h"

namespace Engine {
namespace {

float SafeDiv(float a, float b) { return b != 0.0f ? a / b : 0.0f; }
// A zero scale on an axis gives 0 there instead of infinity or NaN: (4, 5, 6) divided by (2, 0, 1)
// is (2, 0, 6).
Vector3 SafeDiv(Vector3 a, Vector3 b) { return {SafeDiv(a.x, b.x), SafeDiv(a.y, b.y), SafeDiv(a.z, b.z)}; }

bool Finite(Quaternion q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace

// Above a clean transform every one is clean (marking dirty goes down the whole subtree), and a
// clean one's cached version already holds the stamps of everything above it.
std::uint64_t Transform::WorldVersionUpChain() const {
  // With an own stamp of 7, a dirty parent stamped 4 and a clean grandparent whose cached version
  // is 9, the result is 9 and nothing above the grandparent is visited. Nothing is refreshed on
  // the way.
  std::uint64_t version = localVersion_;
  for (const Transform* t = parent_; t; t = t->parent_) {
    if (!t->worldDirty_) return std::max(version, t->worldVersion_);
    version = std::max(version, t->localVersion_);
  }
  return version;
}

// The same arithmetic as walking up the chain on every read, so cached and fresh values agree to the bit.
void Transform::RefreshWorld() const {
  if (parent_) {
    // The parent's cached rotation, scale and version are used below, so they must be current
    // first.
    if (parent_->worldDirty_) parent_->RefreshWorld();
    // This child is about to become clean, so the parent may no longer claim that all its children
    // are dirty. If the flag stayed set, the parent's next move would skip this child and leave it
    // with an old pose.
    parent_->childrenDirty_ = false;
    worldPosition_ = parent_->TransformPoint(localPosition_);
    worldRotation_ = parent_->worldRotation_ * localRotation_;
    lossyScale_ = Vector3::Scale(parent_->lossyScale_, localScale_);
    worldVersion_ = std::max(localVersion_, parent_->worldVersion_);
  } else {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    lossyScale_ = localScale_;
    worldVersion_ = localVersion_;
  }
  worldDirty_ = false;
}

void Transform::MarkWorldDirty() {
  if (worldDirty_) return;
  worldDirty_ = true;
  // Children stay dirty until one is read, so a transform read and moved again and again does
  // not visit children nobody reads.
  if (childrenDirty_) return;
  for (Transform* child : children_) child->MarkWorldDirty();
  childrenDirty_ = true;
}

void Transform::SetPosition(Vector3 position) {
  if (!position.IsFinite()) {
    Log::Error("Transform '{0}': refusing a position that is not a finite number", Name());
    return;
  }
  // The stored value is local, so the world position is taken back through the whole parent chain
  // first.
  localPosition_ = parent_ ? parent_->InverseTransformPoint(position) : position;
  MarkWorldDirty();
  Touch();
}

void Transform::SetLocalPosition(Vector3 p) {
  if (!p.IsFinite()) {
    Log::Error("Transform '{0}': refusing a position that is not a finite number", Name());
    return;
  }
  localPosition_ = p;
  MarkWorldDirty();
  Touch();
}

void Transform::SetRotation(Quaternion rotation) {
  if (!Finite(rotation)) {
    Log::Error("Transform '{0}': refusing a rotation that is not a finite number", Name());
    return;
  }
  rotation = rotation.Normalized();
  // World rotation is parent * local, so local is inverse(parent) * world. Normalizing again keeps
  // rounding errors from building up over repeated edits.
  localRotation_ = parent_ ? (Quaternion::Inverse(parent_->Rotation()) * rotation).Normalized() : rotation;
  MarkWorldDirty();
  Touch();
}

void Transform::SetLocalRotation(Quaternion r) {
  if (!Finite(r)) {
    Log::Error("Transform '{0}': refusing a rotation that is not a finite number", Name());
    return;
  }
  localRotation_ = r.Normalized();
  MarkWorldDirty();
  Touch();
}

void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
  // Each part is checked by itself, so a refused rotation still leaves the new position in place.
  SetPosition(position);
  SetRotation(rotation);
}

void Transform::SetLocalScale(Vector3 s) {
  if (!s.IsFinite()) {
    Log::Error("Transform '{0}': refusing a scale that is not a finite number", Name());
    return;
  }
  localScale_ = s;
  MarkWorldDirty();
  Touch();
}

Vector3 Transform::TransformPoint(Vector3 p) const {
  Vector3 local = localPosition_ + localRotation_ * Vector3::Scale(localScale_, p);
  return parent_ ? parent_->TransformPoint(local) : local;
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
  // Undoes TransformPoint from the root down, and at each level in reverse order: position,
  // rotation, scale. For a root at (10, 0, 0) with scale 2 and no rotation, (1, 0, 0) maps to (12,
  // 0, 0), and (12 - 10) / 2 gives the 1 back.
  Vector3 q = parent_ ? parent_->InverseTransformPoint(p) : p;
  return SafeDiv(Quaternion::Inverse(localRotation_) * (q - localPosition_), localScale_);
}

Vector3 Transform::TransformVector(Vector3 v) const {
  Vector3 local = localRotation_ * Vector3::Scale(localScale_, v);
  return parent_ ? parent_->TransformVector(local) : local;
}

Vector3 Transform::InverseTransformVector(Vector3 v) const {
  Vector3 q = parent_ ? parent_->InverseTransformVector(v) : v;
  return SafeDiv(Quaternion::Inverse(localRotation_) * q, localScale_);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // A loop in the parent links would make every walk up the chain endless. IsChildOf counts the
  // transform itself, so this also catches parenting to itself.
  if (parent && parent->IsChildOf(this)) {
    Log::Error("Transform '{0}' cannot be parented under itself or its own child '{1}'", Name(), parent->Name());
    return;
  }
  Vector3 worldPos;
  Quaternion worldRot;
  Vector3 worldScale;
  if (worldPositionStays) {
    // Must be read before the links change, as these calls may refresh from the old parent.
    worldPos = Position();
    worldRot = Rotation();
    worldScale = LossyScale();
  }
  if (parent_) {
    // Each child is listed once; the newest are last, and those leave first.
    auto& siblings = parent_->children_;
    auto it = std::find(siblings.rbegin(), siblings.rend(), this);
    // A reverse iterator's base() lies one element past the one it refers to, so it is advanced
    // once to make base() point at this transform.
    if (it != siblings.rend()) siblings.erase(std::next(it).base());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPos) : worldPos;
    localRotation_ = parent_ ? (Quaternion::Inverse(parent_->Rotation()) * worldRot).Normalized() : worldRot;
    // Dividing the scales axis by axis undoes the product made in RefreshWorld; an axis where the
    // parent's scale is 0 ends up 0.
    localScale_ = parent_ ? SafeDiv(worldScale, parent_->LossyScale()) : worldScale;
  }
  // The reads above may have left this transform clean under a parent that is dirty or lists its
  // children as dirty; marking restores that rule.
  MarkWorldDirty();
  Touch();
  // Told last, when links, local values and version are already the new ones.
  if (World* w = World::Current()) detail::WorldAccess::OnParentChanged(*w, gameObject());
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// SetParent removes the child from children_, which is what ends the loop. Going from the back
// matches its search order and shifts no other entries.
void Transform::DetachChildren() {
  while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) {
    Log::Error("Transform child out of bounds: index {0} of {1} on '{2}'", index, ChildCount(), Name());
    return nullptr;
  }
  return children_[static_cast<std::size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts are skipped, so "a//b" and "/a/b" work like "a/b", and a path of slashes alone
    // ends as null.
    if (part.empty()) continue;
    const Transform* next = nullptr;
    // Only the first child with a matching name is followed; a later one of the same name isn't
    // tried if the rest of the path fails.
    for (auto* c : t->children_)
      if (c->Name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    t = next;
  }
  return t == this ? nullptr : const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  std::erase(siblings, this);
  // The limit is the size after removal, so it means the end of the list: moving A in [A, B, C] to
  // 5 clamps to 2 and gives [B, C, A].
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
}

bool Transform::IsChildOf(const Transform* parent) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == parent) return true;
  return false;
}

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
  Vector3 dir = worldTarget - Position();
  // Closer than about a millionth of a unit there is no usable direction, so the rotation stays as
  // it is.
  if (dir.SqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::LookAt(const Transform* target, Vector3 worldUp) {
  if (!target) return;
  LookAt(target->Position(), worldUp);
}

void Transform::Rotate(Vector3 eulers, Space space) {
  Quaternion q = Quaternion::Euler(eulers);
  if (space == Space::Self) {
    // Multiplying on the right turns about the transform's own axes; the world case multiplies on
    // the left.
    SetLocalRotation(localRotation_ * q);
  } else {
    SetRotation(q * Rotation());
  }
}

void Transform::Rotate(Vector3 axis, float degrees, Space space) {
  if (space == Space::Self) {
    SetLocalRotation(localRotation_ * Quaternion::AngleAxis(degrees, axis));
  } else {
    SetRotation(Quaternion::AngleAxis(degrees, axis) * Rotation());
  }
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
  Quaternion q = Quaternion::AngleAxis(degrees, axis);
  // Turns the offset from the pivot: (3, 0, 0) around (1, 0, 0) by 180 degrees about the up axis
  // has offset (2, 0, 0), which becomes (-2, 0, 0) and gives (-1, 0, 0).
  SetPosition(point + q * (Position() - point));
  SetRotation(q * Rotation());
}

void Transform::Translate(Vector3 delta, Space space) {
  // A Self delta is rotated but not scaled, so its length is in world units.
  SetPosition(Position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

Matrix4x4 Transform::LocalToWorldMatrix() const {
  // Rebuilt up the chain on each call rather than cached, with the parent on the left so that the
  // local matrix applies first.
  Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  return parent_ ? parent_->LocalToWorldMatrix() * local : local;
}

}  // namespace Engine
