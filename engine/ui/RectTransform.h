#pragma once
// Rectangles of the UI, kept beside an object's Transform.
//
// A rect is placed in its parent's rect by anchors (fractions of the parent's size, min and max
// corner), a pivot (a fraction of its own size), a size delta (its size minus the anchored span of the
// parent) and an anchored position (the pivot's offset from the anchor point). The Transform stays
// the truth for the object's place in the world: the rect writes the Transform's local position, and
// reads it back when something else has moved the Transform directly, so code may set either. A new
// rect on an unplaced object starts at its anchor point. On a screen-space canvas world units are
// screen pixels, origin bottom-left.
#include <array>
#include <string>

#include "engine/core/Forward.h"
#include "engine/core/math/Geometry.h"

namespace Engine {

class RectTransform : public Component {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };

  // A new object with a rect transform under the parent (a root object when null).
  static RectTransform* Create(std::string name, Transform* parent = nullptr);
  static RectTransform* Create(std::string name, RectTransform* parent) {
    return Create(std::move(name), parent ? parent->transform() : nullptr);
  }

  Vector2 AnchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vector2 v);
  Vector2 AnchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vector2 v);
  void SetAnchors(Vector2 min, Vector2 max);
  Vector2 Pivot() const { return pivot_; }
  // The pivot moves, the anchored position stays: the rect shifts around it.
  void SetPivot(Vector2 v);
  Vector2 SizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vector2 v);
  Vector2 AnchoredPosition();
  void SetAnchoredPosition(Vector2 v);
  // The lower-left and upper-right corners relative to the anchor corners.
  Vector2 OffsetMin();
  void SetOffsetMin(Vector2 v);
  Vector2 OffsetMax();
  void SetOffsetMax(Vector2 v);
  // Sets the size along one axis, keeping the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Fills the parent: anchors at its corners, no offsets.
  void Stretch();

  // The rect in its own space, around the pivot.
  Rect GetRect() const;
  Vector2 Size() const { return GetRect().Size(); }
  // World corners: bottom-left, top-left, top-right, bottom-right.
  std::array<Vector3, 4> GetWorldCorners();
  // The screen rectangle that holds the corners (exact unless rotated).
  Rect ScreenRect();
  // The screen point on the rect's plane, in the rect's own space; false when the plane is edge-on.
  bool ScreenPointToLocalPoint(Vector2 screenPoint, Vector2& local);
  bool ContainsScreenPoint(Vector2 screenPoint);

  // Reparents. Without worldPositionStays the anchors, size and anchored position are kept.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  void SetParent(RectTransform* parent, bool worldPositionStays = true) {
    SetParent(parent ? parent->transform() : nullptr, worldPositionStays);
  }
  RectTransform* ParentRect() const;
  Vector2 ParentSize() const;

  // Brings the Transform in step with the rect; parents first for SyncChain. Canvases do this for
  // their whole tree before hit tests and at render time.
  void Sync();
  void SyncChain();

 private:
  Vector2 AnchorReference() const;
  void Apply();

  Vector2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100, 100};
  Vector2 anchored_;
  Vector3 written_;
  bool synced_ = false;
};

// The rect transform of a component's object, or null.
RectTransform* RectTransformOf(const Component* c);

}  // namespace Engine
