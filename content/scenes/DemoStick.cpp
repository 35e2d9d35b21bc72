#include "content/scenes/DemoStick.h"

#include "engine/input/Input.h"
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

void DemoStick::Update() {
  if (!useKeys || held_) return;
  Vector2 keys;
  if (Input::GetKey(KeyCode::W)) keys.y += 1;
  if (Input::GetKey(KeyCode::S)) keys.y -= 1;
  if (Input::GetKey(KeyCode::D)) keys.x += 1;
  if (Input::GetKey(KeyCode::A)) keys.x -= 1;
  // Released keys let the stick go once, so they never hold it against a finger.
  if (keys.SqrMagnitude() == 0 && !keysWrote_) return;
  keysWrote_ = keys.SqrMagnitude() > 0;
  Write(Vector2::ClampMagnitude(keys, 1));
}

void DemoStick::OnPointerDown(PointerEventData& data) {
  held_ = true;
  Follow(data.position);
}

// The stick answers the first movement, not only after the event system's drag threshold.
void DemoStick::OnInitializePotentialDrag(PointerEventData& data) { data.useDragThreshold = false; }

void DemoStick::OnDrag(PointerEventData& data) { Follow(data.position); }

void DemoStick::OnPointerUp(PointerEventData&) {
  held_ = false;
  Write({});
}

void DemoStick::OnEndDrag(PointerEventData&) {
  held_ = false;
  Write({});
}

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
