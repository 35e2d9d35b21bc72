/*
 * Places a rect relative to its parent by anchors, pivot and size delta, and keeps that in step
 * with the Transform's local position, which other code may also move. Apply writes the position
 * derived from the anchors and remembers it in written_; Sync compares against that to tell an
 * outside move from a parent change. Most setters therefore call Sync, change their field, then
 * call Apply. The size is derived from the parent on demand.
 */
#include "engine/ui/RectTransform.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Engine {
namespace {

bool Same(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

}  // namespace

RectTransform* RectTransform::Create(std::string name, Transform* parent) {
  auto* go = GameObject::Create(std::move(name), parent);
  return go->AddComponent<RectTransform>();
}

RectTransform* RectTransformOf(const Component* c) { return c ? c->GetComponent<RectTransform>() : nullptr; }

// Only the direct parent counts: a plain Transform in between gives null, and the parent size is
// then zero.
RectTransform* RectTransform::ParentRect() const {
  Transform* p = transform()->Parent();
  return p ? p->GetComponent<RectTransform>() : nullptr;
}

Vector2 RectTransform::ParentSize() const {
  RectTransform* p = ParentRect();
  return p ? p->Size() : Vector2{};
}

Rect RectTransform::GetRect() const {
  // The anchors claim a share of the parent and sizeDelta adds to it: a full span of an 800-wide
  // parent with delta -20 is 780 wide, and with pivot 0.5 starts at x -390.
  Vector2 size = Mul(anchorMax_ - anchorMin_, ParentSize()) + sizeDelta_;
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

// The anchor point in the parent's space: between the anchor corners, weighted by the pivot.
Vector2 RectTransform::AnchorReference() const {
  RectTransform* p = ParentRect();
  if (!p) return {};
  // The parent's rect is measured from its own pivot, so a 200-wide parent with pivot 0.5 has its
  // left edge at -100.
  Rect pr = p->GetRect();
  Vector2 lo{pr.x + anchorMin_.x * pr.width, pr.y + anchorMin_.y * pr.height};
  Vector2 hi{pr.x + anchorMax_.x * pr.width, pr.y + anchorMax_.y * pr.height};
  return {lo.x + (hi.x - lo.x) * pivot_.x, lo.y + (hi.y - lo.y) * pivot_.y};
}

void RectTransform::Apply() {
  Vector3 local = transform()->LocalPosition();
  Vector2 ref = AnchorReference();
  Vector3 want{ref.x + anchored_.x, ref.y + anchored_.y, local.z};
  if (!Same(want, local)) transform()->SetLocalPosition(want);
  // Read back rather than taken from want, so the exact comparison in Sync sees what the Transform
  // really holds.
  written_ = transform()->LocalPosition();
  synced_ = true;
}

void RectTransform::Sync() {
  Vector3 local = transform()->LocalPosition();
  if (!synced_ && Same(local, Vector3{})) {
    // New on an unplaced object: it starts at its anchor point.
    Apply();
  } else if (!synced_ || !Same(local, written_)) {
    // Moved through the Transform (or new): the anchored position follows the move.
    Vector2 ref = AnchorReference();
    // The inverse of Apply: with the reference at x 50, a move to local x 80 gives an anchored x
    // of 30.
    anchored_ = {local.x - ref.x, local.y - ref.y};
    written_ = local;
    synced_ = true;
  } else {
    // The parent may have changed size or pivot: the anchored position holds.
    Apply();
  }
}

void RectTransform::SyncChain() {
  std::vector<RectTransform*> chain;
  for (Transform* t = transform(); t; t = t->Parent())
    if (auto* r = t->GetComponent<RectTransform>()) chain.push_back(r);
  // Runs from the root down, because each rect's reference point and world place depend on its
  // ancestors.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->Sync();
}

Vector2 RectTransform::AnchoredPosition() {
  Sync();
  return anchored_;
}

// Needs no Sync first, as both components are replaced and a pending outside move is overridden.
void RectTransform::SetAnchoredPosition(Vector2 v) {
  anchored_ = v;
  Apply();
}

void RectTransform::SetAnchorMin(Vector2 v) {
  Sync();
  anchorMin_ = v;
  Apply();
}

void RectTransform::SetAnchorMax(Vector2 v) {
  Sync();
  anchorMax_ = v;
  Apply();
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  // Takes in an outside move while the old anchors still apply; otherwise Apply would overwrite
  // it.
  Sync();
  anchorMin_ = min;
  anchorMax_ = max;
  Apply();
}

void RectTransform::SetPivot(Vector2 v) {
  Sync();
  pivot_ = v;
  Apply();
}

void RectTransform::SetSizeDelta(Vector2 v) {
  Sync();
  sizeDelta_ = v;
  Apply();
}

Vector2 RectTransform::OffsetMin() {
  Sync();
  // The lower-left corner's distance from the lower-left anchor; the anchor span cancels out, so
  // the parent's size isn't needed.
  return anchored_ - Mul(sizeDelta_, pivot_);
}

Vector2 RectTransform::OffsetMax() {
  Sync();
  return anchored_ + Mul(sizeDelta_, Vector2{1, 1} - pivot_);
}

void RectTransform::SetOffsetMin(Vector2 v) {
  Vector2 offset = v - OffsetMin();
  // Moves the lower-left corner and holds the upper-right. With pivot 0.5, delta 100 and anchored
  // 0, moving the minimum from -50 to -30 gives delta 80 and anchored 10, so the maximum stays 50.
  sizeDelta_ -= offset;
  anchored_ += Mul(offset, Vector2{1, 1} - pivot_);
  Apply();
}

void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 offset = v - OffsetMax();
  sizeDelta_ += offset;
  anchored_ += Mul(offset, pivot_);
  Apply();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  Sync();
  int i = static_cast<int>(axis);
  Vector2 parent = ParentSize();
  // Solves the size formula for the delta: size 500 in an 800-wide parent with anchors 0.25 and
  // 0.75 needs 100.
  sizeDelta_[i] = size - parent[i] * (anchorMax_[i] - anchorMin_[i]);
  Apply();
}

void RectTransform::Stretch() {
  Sync();
  anchorMin_ = {0, 0};
  anchorMax_ = {1, 1};
  sizeDelta_ = {};
  anchored_ = {};
  Apply();
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() {
  SyncChain();
  Rect r = GetRect();
  Transform* t = transform();
  return {t->TransformPoint({r.XMin(), r.YMin(), 0}), t->TransformPoint({r.XMin(), r.YMax(), 0}),
          t->TransformPoint({r.XMax(), r.YMax(), 0}), t->TransformPoint({r.XMax(), r.YMin(), 0})};
}

Rect RectTransform::ScreenRect() {
  // The result is the upright box around the corners, so a rotated rect gets a larger one.
  auto c = GetWorldCorners();
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const auto& p : c) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  return Rect::MinMaxRect(x0, y0, x1, y1);
}

bool RectTransform::ScreenPointToLocalPoint(Vector2 screenPoint, Vector2& local) {
  SyncChain();
  Transform* t = transform();
  // A ray into the screen at the point, met with the rect's plane.
  Vector3 normal = t->Forward();
  Vector3 origin{screenPoint.x, screenPoint.y, 0};
  float denom = normal.z;
  // The plane is seen edge-on and has no single meeting point; local is left untouched.
  if (std::fabs(denom) < 1e-6f) return false;
  // May be negative, so a plane on either side of z 0 is met.
  float dist = Vector3::Dot(normal, t->Position() - origin) / denom;
  Vector3 hit{origin.x, origin.y, origin.z + dist};
  Vector3 p = t->InverseTransformPoint(hit);
  local = {p.x, p.y};
  return true;
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) {
  Vector2 local;
  return ScreenPointToLocalPoint(screenPoint, local) && GetRect().Contains(local);
}

void RectTransform::SetParent(Transform* parent, bool worldPositionStays) {
  if (worldPositionStays) {
    transform()->SetParent(parent, true);
    Sync();  // the world place holds; the anchored position is read back
    return;
  }
  // Settles a pending move against the old parent, so Apply can carry the same anchored position
  // over to the new one.
  Sync();
  transform()->SetParent(parent, false);
  Apply();
}

}  // namespace Engine
