#pragma once
// Placement in the hierarchy: local position, rotation and scale under an optional parent.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/math/Geometry.h"

namespace Engine {

enum class Space { World, Self };

class Transform final : public Component {
 public:
  Vector3 Position() const {
    if (worldDirty_) RefreshWorld();
    return worldPosition_;
  }
  void SetPosition(Vector3 position);
  Vector3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p);
  Quaternion Rotation() const {
    if (worldDirty_) RefreshWorld();
    return worldRotation_;
  }
  void SetRotation(Quaternion rotation);
  Quaternion LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion r);
  void SetPositionAndRotation(Vector3 position, Quaternion rotation);
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }
  Vector3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vector3 s);
  // Product of the scales up the chain (exact without rotated non-uniform parents).
  Vector3 LossyScale() const {
    if (worldDirty_) RefreshWorld();
    return lossyScale_;
  }

  Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
  Vector3 Right() const { return Rotation() * Vector3::Right(); }
  Vector3 Up() const { return Rotation() * Vector3::Up(); }
  void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }

  Transform* Parent() const { return parent_; }
  // With worldPositionStays the object keeps its world placement; otherwise its local values.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* Root();
  void DetachChildren();
  int ChildCount() const { return static_cast<int>(children_.size()); }
  // Null (with a log line) out of range.
  Transform* GetChild(int index) const;
  // A direct child by name, or a path "a/b/c" below this one.
  Transform* Find(std::string_view nameOrPath) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  // True for this transform itself too.
  bool IsChildOf(const Transform* parent) const;

  Vector3 TransformPoint(Vector3 p) const;
  Vector3 InverseTransformPoint(Vector3 p) const;
  // Directions rotate only; vectors also scale.
  Vector3 TransformDirection(Vector3 d) const { return Rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(Rotation()) * d; }
  Vector3 TransformVector(Vector3 v) const;
  Vector3 InverseTransformVector(Vector3 v) const;

  void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::Up());
  void LookAt(const Transform* target, Vector3 worldUp = Vector3::Up());
  void Rotate(Vector3 eulers, Space space = Space::Self);
  void Rotate(Vector3 axis, float degrees, Space space = Space::Self);
  void RotateAround(Vector3 point, Vector3 axis, float degrees);
  void Translate(Vector3 delta, Space space = Space::Self);

  Matrix4x4 LocalToWorldMatrix() const;
  Matrix4x4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }

  bool HasChanged() const { return hasChanged_; }
  void SetHasChanged(bool v) { hasChanged_ = v; }
  // Changes whenever the world pose may have changed: an edit of this transform or of any parent,
  // or a new parent. A transform's values never repeat, so a saved one compares equal only while
  // nothing moved; systems that mirror many static transforms skip the unmoved ones by it. Two
  // transforms may share a value (a child shows its parent's latest edit): compare one with itself.
  std::uint64_t WorldVersion() const { return worldDirty_ ? WorldVersionUpChain() : worldVersion_; }

 private:
  friend class GameObject;
  friend class World;
  // An edit stamps this transform alone; the world version is the newest stamp up the chain, so a
  // change costs the same however many transforms hang below.
  void Touch() {
    hasChanged_ = true;
    localVersion_ = NextWorldVersion();
  }
  static std::uint64_t NextWorldVersion() { return ++lastWorldVersion_; }
  // The newest stamp from here up to the first clean transform, whose cached version covers the rest.
  std::uint64_t WorldVersionUpChain() const;
  // World placement is worked out when read, not when an ancestor moves. Below a dirty transform
  // everything is dirty, so marking stops at the first one already marked.
  void MarkWorldDirty();
  void RefreshWorld() const;

  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  bool hasChanged_ = true;
  mutable bool worldDirty_ = true;
  mutable bool childrenDirty_ = true;  // every child is known to be dirty
  std::uint64_t localVersion_ = NextWorldVersion();
  // The newest stamp up the chain as of the last refresh; current while the transform is clean.
  mutable std::uint64_t worldVersion_ = 0;
  static inline std::uint64_t lastWorldVersion_ = 0;
  mutable Vector3 worldPosition_;
  mutable Quaternion worldRotation_;
  mutable Vector3 lossyScale_{1, 1, 1};
};

}  // namespace Engine
