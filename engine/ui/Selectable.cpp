/*
 * Turns pointer events into the pressed state, clicks and values of the controls. Toggle and
 * Slider each pass value changes through their own Set, which stops when nothing changes, updates
 * the visuals and then raises the event. A toggle going on in an active group calls
 * NotifyToggleOn, which writes the other toggles directly instead of calling their Set. For a
 * slider, press and drag run through UpdateDrag and SetNormalizedValue to Set, and UpdateVisuals
 * then places fill and handle by their anchors.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/Mathf.h"
#include "engine/ui/Canvas.h"

namespace Engine {

// ---- Selectable ---------------------------------------------------------------------------------

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(gameObject()); }

void Selectable::Select() {
  if (auto* es = EventSystem::Current()) es->SetSelectedGameObject(gameObject());
}

void Selectable::OnPointerDown(PointerEventData& data) {
  if (data.button != PointerEventData::InputButton::Left) return;
  // A control that is not interactable still records the press but does not take the selection.
  if (IsInteractable()) Select();
  pressed_ = true;
}

void Selectable::OnPointerUp(PointerEventData& data) {
  if (data.button == PointerEventData::InputButton::Left) pressed_ = false;
}

void Selectable::OnPointerEnter(PointerEventData&) { hovered_ = true; }
void Selectable::OnPointerExit(PointerEventData&) { hovered_ = false; }

void Selectable::OnDisable() {
  // Cleared here so that a press or hover does not survive into the next enable.
  pressed_ = hovered_ = false;
  if (World* w = World::Current())
    if (auto* es = w->FindSystem<EventSystem>(); es && es->CurrentSelectedGameObject() == gameObject())
      es->SetSelectedGameObject(nullptr);
}

// ---- Button -------------------------------------------------------------------------------------

void Button::OnPointerClick(PointerEventData& data) {
  if (data.button != PointerEventData::InputButton::Left) return;
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

// ---- Toggle -------------------------------------------------------------------------------------

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.Get()) old->UnregisterToggle(this);
  group_ = group;
  // An inactive toggle only stores the group; OnEnable registers it later. An active one that is
  // on turns the group's other toggles off as it joins.
  if (group && IsActiveAndEnabled()) {
    group->RegisterToggle(this);
    if (isOn_) group->NotifyToggleOn(this);
  }
}

void Toggle::OnEnable() {
  if (ToggleGroup* g = group_.Get()) g->RegisterToggle(this);
  UpdateGraphic();
}

void Toggle::OnDisable() {
  Selectable::OnDisable();
  // group_ is kept, so OnEnable can rejoin; meanwhile this toggle does not count in AnyTogglesOn.
  if (ToggleGroup* g = group_.Get()) g->UnregisterToggle(this);
}

void Toggle::OnPointerClick(PointerEventData& data) {
  if (data.button != PointerEventData::InputButton::Left) return;
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::Set(bool on, bool notify) {
  if (isOn_ == on) return;
  isOn_ = on;
  ToggleGroup* g = group_.Get();
  if (g && g->IsActiveAndEnabled() && IsActiveAndEnabled()) {
    // isOn_ is already written, so AnyTogglesOn sees the new state. Switching off the last toggle
    // on finds none on and puts isOn_ back to true; the test before the event then fails and
    // nothing is raised.
    if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
      isOn_ = true;
      g->NotifyToggleOn(this, notify);
    }
  }
  UpdateGraphic();
  if (notify && isOn_ == on) onValueChanged.Invoke(isOn_);
}

void Toggle::UpdateGraphic() {
  if (Graphic* gr = graphic.Get()) gr->rendererAlpha = isOn_ ? 1.0f : 0.0f;
}

void ToggleGroup::RegisterToggle(Toggle* t) {
  for (auto& r : toggles_)
    if (r.Get() == t) return;
  toggles_.emplace_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
  // Takes the chance to drop references to toggles that no longer exist.
  std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r || r.Get() == t; });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
  // Works on a copy, because a callback may register or unregister toggles during the loop.
  auto toggles = toggles_;
  for (auto& r : toggles) {
    Toggle* t = r.Get();
    if (!t || t == toggle || !t->isOn_) continue;
    t->isOn_ = false;
    t->UpdateGraphic();
    if (notify) t->onValueChanged.Invoke(false);
  }
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& r) { return r && r->IsOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (auto& r : toggles_)
    if (Toggle* t = r.Get(); t && t->IsOn()) out.push_back(t);
  return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  bool old = allowSwitchOff;
  // Lifted for the loop only; otherwise Set would turn the last toggle straight back on.
  allowSwitchOff = true;
  auto toggles = toggles_;
  for (auto& r : toggles)
    if (Toggle* t = r.Get()) t->Set(false, notify);
  allowSwitchOff = old;
}

void ToggleGroup::EnsureValidState() {
  if (allowSwitchOff || AnyTogglesOn()) return;
  for (auto& r : toggles_)
    if (Toggle* t = r.Get()) {
      t->SetIsOn(true);
      // Leaves at once, as the callback raised by SetIsOn may have changed toggles_.
      return;
    }
}

// ---- Slider -------------------------------------------------------------------------------------

void Slider::SetMinValue(float v) {
  min_ = v;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
  max_ = v;
  Set(value_, true);
  // Needed although Set also updates: Set returns early when the value stays the same, yet its
  // fraction can change. Value 5 in 0 to 10 sits at 0.5, and with a maximum of 20 at 0.25.
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool whole) {
  whole_ = whole;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetDirection(Direction d) {
  direction_ = d;
  UpdateVisuals();
}

float Slider::ClampValue(float v) const {
  // The limits may be given in either order, and a value that is not finite becomes the lower one.
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = Mathf::Clamp(std::isfinite(v) ? v : lo, lo, hi);
  return whole_ ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
  float next = ClampValue(v);
  if (next == value_) return;
  value_ = next;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

float Slider::NormalizedValue() const { return min_ == max_ ? 0.0f : Mathf::InverseLerp(min_, max_, value_); }

void Slider::SetNormalizedValue(float v) { SetValue(Mathf::LerpUnclamped(min_, max_, Mathf::Clamp01(v))); }

void Slider::OnEnable() { UpdateVisuals(); }

void Slider::UpdateVisuals() {
  const int axis = AxisIndex();
  const float n = NormalizedValue();
  if (RectTransform* fill = fillRect.Get()) {
    Vector2 lo{0, 0}, hi{1, 1};
    if (Reversed()) {
      // Reversed directions fill from the far end: n of 0.3 gives anchors 0.7 to 1, and the handle
      // sits at 0.7.
      lo[axis] = 1 - n;
    } else {
      hi[axis] = n;
    }
    fill->SetAnchors(lo, hi);
  }
  if (RectTransform* handle = handleRect.Get()) {
    Vector2 lo{0, 0}, hi{1, 1};
    // Both anchors meet on this axis, so the handle's length comes from its size delta alone.
    lo[axis] = hi[axis] = Reversed() ? 1 - n : n;
    handle->SetAnchors(lo, hi);
  }
}

void Slider::UpdateDrag(const PointerEventData& data) {
  RectTransform* area = nullptr;
  if (RectTransform* h = handleRect.Get()) area = h->ParentRect();
  if (!area)
    if (RectTransform* f = fillRect.Get()) area = f->ParentRect();
  if (!area) area = rectTransform();
  if (!area) return;
  Vector2 local;
  if (!area->ScreenPointToLocalPoint(data.position, local)) return;
  const int axis = AxisIndex();
  Rect r = area->GetRect();
  float length = axis == 0 ? r.width : r.height;
  if (length <= 0) return;
  // The rect lies around its pivot, so its low edge is taken off first. Width 200 with a central
  // pivot starts at -100: local 50 gives 150 / 200 = 0.75, or 0.25 when reversed. Past the ends,
  // SetNormalizedValue clamps.
  float t = (local[axis] - (axis == 0 ? r.x : r.y)) / length;
  SetNormalizedValue(Reversed() ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& data) {
  Selectable::OnPointerDown(data);
  if (data.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
  // A press alone already moves the value to the pointer, without waiting for a drag.
  UpdateDrag(data);
}

void Slider::OnDrag(PointerEventData& data) {
  if (data.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
  UpdateDrag(data);
}

void Slider::OnInitializePotentialDrag(PointerEventData& data) { data.useDragThreshold = false; }

}  // namespace Engine
