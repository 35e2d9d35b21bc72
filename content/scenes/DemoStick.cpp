#include "content/scenes/DemoStick.h"

#include "engine/ui/Canvas.h"

namespace Content {

using namespace Engine;

void DemoStick::OnEnable() {
  VirtualInput& registry = *VirtualInput::Current();
  if (useX) horizontal_ = registry.CreateAxis(horizontalAxisName);
  if (useY) vertical_ = registry.CreateAxis(verticalAxisName);
  Write({});
}

void DemoStick::OnDisable() {
  Write({});
  // Only axes this stick registered: a refused duplicate belongs to someone else.
  for (auto* axis : {&horizontal_, &vertical_})
    if (*axis && (*axis)->IsRegistered()) VirtualInput::Current()->RemoveAxis((*axis)->Name());
  horizontal_.reset();
  vertical_.reset();
}

void DemoStick::OnPointerDown(PointerEventData& data) { Follow(data.position); }

// The stick answers the first movement, not only after the event system's drag threshold.
void DemoStick::OnInitializePotentialDrag(PointerEventData& data) { data.useDragThreshold = false; }

void DemoStick::OnDrag(PointerEventData& data) { Follow(data.position); }

void DemoStick::OnPointerUp(PointerEventData&) { Write({}); }

void DemoStick::OnEndDrag(PointerEventData&) { Write({}); }

void DemoStick::Follow(Vector2 screenPoint) {
  RectTransform* rect = RectTransformOf(this);
  if (!rect) return;
  const Canvas* canvas = GetComponentInParent<Canvas>();
  const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
  Vector2 offset = (screenPoint - rect->ScreenRect().Center()) / scale;
  offset = Vector2::ClampMagnitude(offset, movementRange);
  Write(movementRange > 0 ? offset / movementRange : Vector2{});
}

void DemoStick::Write(Vector2 value) {
  value_ = {useX ? value.x : 0.0f, useY ? value.y : 0.0f};
  if (horizontal_) horizontal_->Update(value_.x);
  if (vertical_) vertical_->Update(value_.y);
  if (RectTransform* t = thumb.Get()) t->SetAnchoredPosition(value_ * movementRange);
}

}  // namespace Content
