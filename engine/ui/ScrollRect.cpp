/*
 * Turns drags, wheel steps and normalised positions into writes of the content's anchored
 * position. Drags and the wheel go through MoveContent, which lets Offset correct the wanted
 * position and raises onValueChanged only when the position changes; SetNormalizedPosition writes
 * the position itself. GetBounds measures view and content in the viewport's own space for all of
 * them. OnBeginDrag stores where pointer and content started, and OnDrag does nothing until that
 * has succeeded.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

namespace Engine {

RectTransform* ScrollRect::View() {
  if (RectTransform* v = viewport.Get()) return v;
  return RectTransformOf(this);
}

bool ScrollRect::GetBounds(Bounds2& view, Bounds2& cb) {
  RectTransform* v = View();
  RectTransform* c = content.Get();
  if (!v || !c) return false;
  Rect vr = v->GetRect();
  view = {{vr.XMin(), vr.YMin()}, {vr.XMax(), vr.YMax()}};
  auto corners = c->GetWorldCorners();
  Transform* vt = v->transform();
  // Seeded from a real corner, since a box starting at zero would take in the origin even when the
  // content lies elsewhere.
  Vector3 first = vt->InverseTransformPoint(corners[0]);
  cb = {{first.x, first.y}, {first.x, first.y}};
  for (const auto& w : corners) {
    Vector3 p = vt->InverseTransformPoint(w);
    cb.min = {std::fmin(cb.min.x, p.x), std::fmin(cb.min.y, p.y)};
    cb.max = {std::fmax(cb.max.x, p.x), std::fmax(cb.max.y, p.y)};
  }
  Vector2 pivot = c->Pivot();
  for (int axis = 0; axis < 2; ++axis) {
    // Smaller content counts as filling the view, its pivot choosing the side it keeps to. View
    // height 100, content height 60, pivot y 1: grow is 40, min drops by 40 and max stays, so the
    // content holds to the top.
    float grow = view.Size()[axis] - cb.Size()[axis];
    if (grow > 0) {
      cb.min[axis] -= grow * pivot[axis];
      cb.max[axis] += grow * (1 - pivot[axis]);
    }
  }
  return true;
}

Vector2 ScrollRect::Offset(Vector2 delta) {
  Bounds2 view, cb;
  if (movementType == MovementType::Unrestricted || !GetBounds(view, cb)) return {};
  Vector2 offset;
  const bool axes[2] = {horizontal, vertical};
  for (int axis = 0; axis < 2; ++axis) {
    if (!axes[axis]) continue;
    float lo = cb.min[axis] + delta[axis], hi = cb.max[axis] + delta[axis];
    // A negative minOffset is a gap at the low edge, a positive maxOffset one at the high edge.
    // View 0 to 100, content -50 to 150, delta 70: lo is 20 and minOffset -20, so the move shrinks
    // to 50.
    float minOffset = view.min[axis] - lo, maxOffset = view.max[axis] - hi;
    if (minOffset < -0.001f) {
      offset[axis] = minOffset;
    } else if (maxOffset > 0.001f) {
      offset[axis] = maxOffset;
    }
  }
  return offset;
}

void ScrollRect::MoveContent(Vector2 position) {
  RectTransform* c = content.Get();
  if (!c) return;
  Vector2 now = c->AnchoredPosition();
  if (!horizontal) position.x = now.x;
  if (!vertical) position.y = now.y;
  Vector2 delta = position - now;
  position += Offset(delta);
  if (position == now) return;
  c->SetAnchoredPosition(position);
  onValueChanged.Invoke(NormalizedPosition());
}

Vector2 ScrollRect::NormalizedPosition() {
  Bounds2 view, cb;
  if (!GetBounds(view, cb)) return {};
  Vector2 out;
  for (int axis = 0; axis < 2; ++axis) {
    float hidden = cb.Size()[axis] - view.Size()[axis];
    if (hidden <= 0) {
      out[axis] = view.min[axis] > cb.min[axis] ? 1.0f : 0.0f;
    } else {
      out[axis] = (view.min[axis] - cb.min[axis]) / hidden;
    }
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 v) {
  Bounds2 view, cb;
  RectTransform* c = content.Get();
  if (!GetBounds(view, cb) || !c) return;
  Vector2 pos = c->AnchoredPosition();
  const bool axes[2] = {horizontal, vertical};
  for (int axis = 0; axis < 2; ++axis) {
    if (!axes[axis]) continue;
    float hidden = cb.Size()[axis] - view.Size()[axis];
    // The inverse of NormalizedPosition: with hidden 100 and v 0.25, the content's low edge goes
    // 25 below the view's.
    float wantMin = view.min[axis] - v[axis] * hidden;
    pos[axis] += wantMin - cb.min[axis];
  }
  if (pos == c->AnchoredPosition()) return;
  c->SetAnchoredPosition(pos);
  onValueChanged.Invoke(NormalizedPosition());
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnBeginDrag(PointerEventData& data) {
  if (data.button != PointerEventData::InputButton::Left || !IsActiveAndEnabled() || !content) return;
  RectTransform* v = View();
  // From the press, so the content stays under the finger across the drag threshold.
  if (!v || !v->ScreenPointToLocalPoint(data.pressPosition, pointerStart_)) return;
  contentStart_ = content->AnchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
  if (!dragging_ || data.button != PointerEventData::InputButton::Left || !IsActiveAndEnabled()) return;
  RectTransform* v = View();
  Vector2 local;
  if (!v || !v->ScreenPointToLocalPoint(data.position, local)) return;
  // Measured from the drag's start, not the last event, so movement lost to clamping does not
  // build up as a gap between pointer and content.
  MoveContent(contentStart_ + (local - pointerStart_));
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
  if (data.button == PointerEventData::InputButton::Left) dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& data) {
  if (!IsActiveAndEnabled() || !content) return;
  Vector2 delta = data.scrollDelta;
  // The wheel's up shows what lies above, which moves the content down.
  delta.y = -delta.y;
  // With one axis off, the stronger wheel component drives the other, so a sideways wheel still
  // scrolls a vertical list.
  if (vertical && !horizontal) {
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  MoveContent(content->AnchoredPosition() + delta * scrollSensitivity);
}

}  // namespace Engine
