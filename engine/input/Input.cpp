/*
 * Queues input events and turns them into one set of readings per frame. The event methods only
 * append to pending_; BeginFrame clears the per-frame state, applies the releases held over in
 * deferred_, polls the source and then applies the queue. Touches live in touchStates_, with
 * touchOrder_ keeping the order they went down, and are copied to touches_ for readers once the
 * events are in. Axes step last, because they read the keys and mouse movement just gathered. The
 * static Input calls forward to the current world's InputSystem, or use a fallback when there is
 * none.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/math/Mathf.h"

namespace Engine {
namespace {

// The result depends on the running h, so the order in which values are mixed matters.
std::uint64_t Mix(std::uint64_t h, std::int64_t v) {
  h ^= static_cast<std::uint64_t>(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h;
}

// Rounds to hundredths: 1.234 becomes 123, so smaller differences mostly leave the hash alone.
std::int64_t Quantise(float v) { return static_cast<std::int64_t>(std::llround(static_cast<double>(v) * 100.0)); }

}  // namespace

InputSystem::InputSystem(World& world) : world_(world) {
  // Keys are listed as negative, positive and then their alternates, so A drives Horizontal toward
  // -1 and D toward +1.
  InputAxis h{"Horizontal", InputAxis::Kind::Keys, KeyCode::A, KeyCode::D, KeyCode::LeftArrow, KeyCode::RightArrow};
  InputAxis v{"Vertical", InputAxis::Kind::Keys, KeyCode::S, KeyCode::W, KeyCode::DownArrow, KeyCode::UpArrow};
  InputAxis mx{"Mouse X", InputAxis::Kind::MouseX};
  InputAxis my{"Mouse Y", InputAxis::Kind::MouseY};
  InputAxis ms{"Mouse ScrollWheel", InputAxis::Kind::MouseScroll};
  // Mouse readings are multiplied by this and not by time: 20 pixels of movement read as 2.0.
  mx.sensitivity = my.sensitivity = ms.sensitivity = 0.1f;
  for (auto* a : {&h, &v, &mx, &my, &ms}) DefineAxis(*a);
}

// ---- events -------------------------------------------------------------------------------------

void InputSystem::PressKey(KeyCode key) { pending_.push_back({EventKind::KeyDown, static_cast<int>(key), {}, {}}); }
void InputSystem::ReleaseKey(KeyCode key) { pending_.push_back({EventKind::KeyUp, static_cast<int>(key), {}, {}}); }
void InputSystem::TypeText(std::string_view text) { pending_.push_back({EventKind::Text, 0, {}, std::string(text)}); }
void InputSystem::TouchDown(int id, Vector2 p) { pending_.push_back({EventKind::TouchDown, id, p, {}}); }
void InputSystem::TouchMove(int id, Vector2 p) { pending_.push_back({EventKind::TouchMove, id, p, {}}); }
void InputSystem::TouchUp(int id, Vector2 p) { pending_.push_back({EventKind::TouchUp, id, p, {}}); }
// With hasValue false the touch ends at its last position, and the empty value is not taken for a
// place on the screen.
void InputSystem::TouchUp(int id) { pending_.push_back({EventKind::TouchUp, id, {}, {}, false}); }
void InputSystem::TouchCancel(int id) { pending_.push_back({EventKind::TouchCancel, id, {}, {}, false}); }
void InputSystem::MoveMouse(Vector2 p) { pending_.push_back({EventKind::MouseMove, 0, p, {}}); }
void InputSystem::ScrollMouse(Vector2 d) { pending_.push_back({EventKind::MouseScroll, 0, d, {}}); }

void InputSystem::PressMouseButton(int button) {
  // MouseKey simply adds the number to Mouse0, so anything outside 0 to 2 would give a code that
  // is no mouse button.
  if (button < 0 || button > 2) return;
  PressKey(MouseKey(button));
}

void InputSystem::ReleaseMouseButton(int button) {
  if (button < 0 || button > 2) return;
  ReleaseKey(MouseKey(button));
}

// ---- the frame ----------------------------------------------------------------------------------

void InputSystem::BeginFrame() {
  // Read once, so the events applied in this frame share one time.
  const double now = world_.GetTime().realtimeSinceStartup;
  down_.clear();
  up_.clear();
  typed_.clear();
  mouseDelta_ = {};
  scroll_ = {};

  // Touches that ended last frame are gone; the rest hold still until an event moves them.
  for (auto it = touchStates_.begin(); it != touchStates_.end();) {
    TouchPhase ph = it->second.touch.phase;
    if (ph == TouchPhase::Ended || ph == TouchPhase::Canceled) {
      // The id must leave touchOrder_ while it->first is still valid. An id left behind would make
      // touchStates_.at() throw when touches_ is built.
      std::erase(touchOrder_, it->first);
      it = touchStates_.erase(it);
    } else {
      it->second.touch.phase = TouchPhase::Stationary;
      it->second.touch.deltaPosition = {};
      ++it;
    }
  }

  // down_ is already empty and no touch is in phase Began any more, so these releases now go
  // through instead of being deferred again. They run before new events, so a key released last
  // frame can be pressed afresh in this one.
  std::vector<PendingEvent> carried;
  carried.swap(deferred_);
  for (const auto& e : carried) Apply(e, now);

  if (source_) source_->Poll(now, *this);
  // Taken after the poll, so what the source queues counts for this frame, behind events that were
  // queued earlier.
  std::vector<PendingEvent> events;
  events.swap(pending_);
  for (const auto& e : events) Apply(e, now);

  touches_.clear();
  for (int id : touchOrder_) touches_.push_back(touchStates_.at(id).touch);
  StepAxes(world_.GetTime().unscaledDeltaTime);
}

void InputSystem::Apply(const PendingEvent& e, double now) {
  switch (e.kind) {
    case EventKind::KeyDown:
      if (e.code >= static_cast<int>(KeyCode::Mouse0) && e.code <= static_cast<int>(KeyCode::Mouse2))
        mousePresent_ = true;
      // A repeated press of a key that is already held changes nothing, so GetKeyDown reads true
      // only in the frame the key goes down.
      if (held_.insert(e.code).second) {
        down_.insert(e.code);
        if (simulateTouch_ && e.code == static_cast<int>(KeyCode::Mouse0)) ApplyTouchDown(0, mouse_, now);
      }
      break;
    case EventKind::KeyUp:
      // With a press and release queued together, GetKey and GetKeyDown read true this frame, and
      // GetKeyUp reads true in the next. A release of a key that is not held is ignored.
      if (down_.contains(e.code)) {
        deferred_.push_back(e);  // pressed this frame: let go next frame
      } else if (held_.erase(e.code) > 0) {
        up_.insert(e.code);
        if (simulateTouch_ && e.code == static_cast<int>(KeyCode::Mouse0))
          ApplyTouchEnd(0, mouse_, true, TouchPhase::Ended);
      }
      break;
    case EventKind::Text:
      typed_ += e.text;
      break;
    case EventKind::TouchDown:
      ApplyTouchDown(e.code, e.value, now);
      break;
    case EventKind::TouchMove:
      ApplyTouchMove(e.code, e.value, now);
      break;
    case EventKind::TouchUp:
    case EventKind::TouchCancel: {
      auto it = touchStates_.find(e.code);
      if (it == touchStates_.end()) break;
      // The same rule as for keys: readers get a frame with Began before they see the end. The
      // event is kept whole, including whether it has a position.
      if (it->second.touch.phase == TouchPhase::Began) {
        deferred_.push_back(e);
        break;
      }
      ApplyTouchEnd(e.code, e.value, e.hasValue,
                    e.kind == EventKind::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled);
      break;
    }
    case EventKind::MouseMove:
      mousePresent_ = true;
      // Steps add up over the frame: moves from x = 10 to 14 and then to 20 give 4 + 6 = 10. The
      // delta must be taken before mouse_ is overwritten.
      mouseDelta_ += e.value - mouse_;
      mouse_ = e.value;
      if (simulateTouch_ && GetMouseButton(0)) ApplyTouchMove(0, mouse_, now);
      break;
    case EventKind::MouseScroll:
      mousePresent_ = true;
      scroll_ += e.value;
      break;
  }
}

void InputSystem::ApplyTouchDown(int finger, Vector2 p, double now) {
  auto it = touchStates_.find(finger);
  if (it != touchStates_.end()) {
    // A finger cannot go down twice; take it as a move.
    ApplyTouchMove(finger, p, now);
    return;
  }
  // A finger without an earlier tap gets an entry dated far in the past, so its count starts at 1.
  // If the last touch ended at 1.00 s with count 1, a press at 1.25 s and 30 pixels away counts as
  // 2; at 1.50 s it is 1 again. The small tolerance absorbs rounding at the time limit.
  LastTap& last = lastTaps_[finger];
  int taps =
      (now - last.time <= kTapTime + 1e-9 && Vector2::Distance(p, last.position) <= kTapDistance) ? last.count + 1 : 1;
  TouchState s;
  s.touch = {finger, p, {}, 0, taps, TouchPhase::Began};
  s.lastMoveTime = now;
  touchStates_[finger] = s;
  touchOrder_.push_back(finger);
}

void InputSystem::ApplyTouchMove(int finger, Vector2 p, double now) {
  auto it = touchStates_.find(finger);
  if (it == touchStates_.end()) return;
  Touch& t = it->second.touch;
  if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) return;
  // The phase stays Began and deltaPosition stays empty, so a press that slides within its first
  // frame still reads as a press.
  if (t.phase == TouchPhase::Began) {
    t.position = p;  // the press lands where the finger is at the end of the frame
    return;
  }
  Vector2 d = p - t.position;
  // A move to the same spot is no movement and leaves the phase as it was.
  if (d.x == 0 && d.y == 0) return;
  t.deltaPosition += d;
  t.position = p;
  t.phase = TouchPhase::Moved;
  t.deltaTime = static_cast<float>(now - it->second.lastMoveTime);
  it->second.lastMoveTime = now;
}

void InputSystem::ApplyTouchEnd(int finger, Vector2 p, bool hasPosition, TouchPhase phase) {
  auto it = touchStates_.find(finger);
  if (it == touchStates_.end()) return;
  Touch& t = it->second.touch;
  // The first end wins; a later one in the same frame cannot change its phase or position.
  if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) return;
  if (hasPosition) {
    // Added to the movement already made this frame, so the final stretch up to the release is not
    // lost.
    t.deltaPosition += p - t.position;
    t.position = p;
  }
  t.phase = phase;
  // A normal end is what the next press is measured against in ApplyTouchDown. A cancel forgets
  // the finger's taps, so its next touch counts from 1.
  if (phase == TouchPhase::Ended)
    lastTaps_[finger] = {t.position, world_.GetTime().realtimeSinceStartup, t.tapCount};
  else
    lastTaps_.erase(finger);
}

Touch InputSystem::GetTouch(int index) const {
  if (index < 0 || index >= TouchCount()) return {};
  return touches_[static_cast<std::size_t>(index)];
}

// ---- named axes ---------------------------------------------------------------------------------

void InputSystem::DefineAxis(InputAxis axis) {
  // Names stay unique. Replacing an axis also resets its smoothed value to 0.
  for (auto& a : axes_)
    if (a.axis.name == axis.name) {
      a = {std::move(axis), 0};
      return;
    }
  axes_.push_back({std::move(axis), 0});
}

bool InputSystem::HasAxis(std::string_view name) const { return FindAxis(name) != nullptr; }

// The pointer leads into axes_ and may dangle after DefineAxis adds an axis, so use it at once and
// do not store it.
const InputSystem::AxisState* InputSystem::FindAxis(std::string_view name) const {
  for (auto& a : axes_)
    if (a.axis.name == name) return &a;
  return nullptr;
}

// Opposite directions cancel to 0, while a key and its alternate held together still count once.
// Inversion is applied here, so callers must not apply it again.
float InputSystem::RawKeyValue(const InputAxis& a) const {
  auto heldKey = [this](KeyCode k) { return k != KeyCode::None && GetKey(k); };
  float v = 0;
  if (heldKey(a.positive) || heldKey(a.altPositive)) v += 1;
  if (heldKey(a.negative) || heldKey(a.altNegative)) v -= 1;
  return a.invert ? -v : v;
}

void InputSystem::StepAxes(float dt) {
  for (auto& s : axes_) {
    const InputAxis& a = s.axis;
    float sign = a.invert ? -1.0f : 1.0f;
    switch (a.kind) {
      case InputAxis::Kind::Keys: {
        float raw = RawKeyValue(a);
        if (raw != 0) {
          // The product is negative only when the value and the pressed direction have opposite
          // signs. With sensitivity 3 and dt 0.1, a value of 0.5 with the negative key pressed
          // drops to 0 and then moves to -0.3; without snap it would only reach 0.2.
          if (a.snap && s.value * raw < 0) s.value = 0;
          s.value = Mathf::MoveTowards(s.value, raw, a.sensitivity * dt);
        } else {
          // Also reached when opposite keys cancel out, so the axis then drifts back to 0 at the
          // gravity rate.
          s.value = Mathf::MoveTowards(s.value, 0, a.gravity * dt);
        }
        break;
      }
      // Mouse kinds are set anew each frame without smoothing, so they read 0 as soon as the mouse
      // stops.
      case InputAxis::Kind::MouseX:
        s.value = mouseDelta_.x * a.sensitivity * sign;
        break;
      case InputAxis::Kind::MouseY:
        s.value = mouseDelta_.y * a.sensitivity * sign;
        break;
      case InputAxis::Kind::MouseScroll:
        s.value = scroll_.y * a.sensitivity * sign;
        break;
    }
  }
}

float InputSystem::GetAxis(std::string_view name) const {
  const AxisState* s = FindAxis(name);
  return s ? s->value : 0.0f;
}

// Key axes are computed from the held keys, bypassing smoothing. Mouse kinds return the same
// scaled value as GetAxis.
float InputSystem::GetAxisRaw(std::string_view name) const {
  const AxisState* s = FindAxis(name);
  if (!s) return 0;
  return s->axis.kind == InputAxis::Kind::Keys ? RawKeyValue(s->axis) : s->value;
}

// Only the positive keys count as the button. None marks an unbound slot and is skipped before the
// key lookup.
bool InputSystem::GetButton(std::string_view name) const {
  const AxisState* s = FindAxis(name);
  return s && ((s->axis.positive != KeyCode::None && GetKey(s->axis.positive)) ||
               (s->axis.altPositive != KeyCode::None && GetKey(s->axis.altPositive)));
}

bool InputSystem::GetButtonDown(std::string_view name) const {
  const AxisState* s = FindAxis(name);
  return s && ((s->axis.positive != KeyCode::None && GetKeyDown(s->axis.positive)) ||
               (s->axis.altPositive != KeyCode::None && GetKeyDown(s->axis.altPositive)));
}

bool InputSystem::GetButtonUp(std::string_view name) const {
  const AxisState* s = FindAxis(name);
  return s && ((s->axis.positive != KeyCode::None && GetKeyUp(s->axis.positive)) ||
               (s->axis.altPositive != KeyCode::None && GetKeyUp(s->axis.altPositive)));
}

std::uint64_t InputSystem::StateHash() const {
  std::uint64_t h = 0;
  // held_ has no fixed iteration order, so the keys are summed; chaining them through Mix could
  // give different hashes for the same set of keys.
  for (int k : held_) h += static_cast<std::uint64_t>(k) * 0x9e3779b97f4a7c15ULL;
  for (const auto& t : touches_) {
    h = Mix(h, t.fingerId);
    h = Mix(h, Quantise(t.position.x));
    h = Mix(h, Quantise(t.position.y));
  }
  h = Mix(h, Quantise(mouse_.x));
  h = Mix(h, Quantise(mouse_.y));
  return h;
}

// ---- static facade ------------------------------------------------------------------------------

InputSystem* Input::System() {
  World* w = World::Current();
  return w ? &w->GetSystem<InputSystem>() : nullptr;
}

// Declares s for use in expr, which is evaluated only when a system exists. It expands to two
// statements ending in a return, so it has to be the whole body of a function.
#define VANTAGE_INPUT_READ(expr, fallback) \
  auto* s = System();                      \
  return s ? (expr) : (fallback)

bool Input::GetKey(KeyCode key) { VANTAGE_INPUT_READ(s->GetKey(key), false); }
bool Input::GetKeyDown(KeyCode key) { VANTAGE_INPUT_READ(s->GetKeyDown(key), false); }
bool Input::GetKeyUp(KeyCode key) { VANTAGE_INPUT_READ(s->GetKeyUp(key), false); }
bool Input::AnyKey() { VANTAGE_INPUT_READ(s->AnyKey(), false); }
bool Input::AnyKeyDown() { VANTAGE_INPUT_READ(s->AnyKeyDown(), false); }
std::string Input::InputString() { VANTAGE_INPUT_READ(s->InputString(), std::string()); }
bool Input::GetMouseButton(int b) { VANTAGE_INPUT_READ(s->GetMouseButton(b), false); }
bool Input::GetMouseButtonDown(int b) { VANTAGE_INPUT_READ(s->GetMouseButtonDown(b), false); }
bool Input::GetMouseButtonUp(int b) { VANTAGE_INPUT_READ(s->GetMouseButtonUp(b), false); }
Vector2 Input::MousePosition() { VANTAGE_INPUT_READ(s->MousePosition(), Vector2{}); }
Vector2 Input::MouseScrollDelta() { VANTAGE_INPUT_READ(s->MouseScrollDelta(), Vector2{}); }
bool Input::MousePresent() { VANTAGE_INPUT_READ(s->MousePresent(), false); }
int Input::TouchCount() { VANTAGE_INPUT_READ(s->TouchCount(), 0); }
Touch Input::GetTouch(int index) { VANTAGE_INPUT_READ(s->GetTouch(index), Touch{}); }
float Input::GetAxis(std::string_view name) { VANTAGE_INPUT_READ(s->GetAxis(name), 0.0f); }
float Input::GetAxisRaw(std::string_view name) { VANTAGE_INPUT_READ(s->GetAxisRaw(name), 0.0f); }
bool Input::GetButton(std::string_view name) { VANTAGE_INPUT_READ(s->GetButton(name), false); }
bool Input::GetButtonDown(std::string_view name) { VANTAGE_INPUT_READ(s->GetButtonDown(name), false); }
bool Input::GetButtonUp(std::string_view name) { VANTAGE_INPUT_READ(s->GetButtonUp(name), false); }
CursorLockMode Input::CursorLockState() { VANTAGE_INPUT_READ(s->CursorLockState(), CursorLockMode::None); }
// The fallback matches the initial state of an InputSystem, where the cursor is visible.
bool Input::CursorVisible() { VANTAGE_INPUT_READ(s->CursorVisible(), true); }

#undef VANTAGE_INPUT_READ

void Input::SetCursorLockState(CursorLockMode mode) {
  if (auto* s = System()) s->SetCursorLockState(mode);
}
void Input::SetCursorVisible(bool visible) {
  if (auto* s = System()) s->SetCursorVisible(visible);
}

}  // namespace Engine
