#pragma once
// Per-frame input state and where it comes from. A source (the desktop window, or the headless
// runner's input script) feeds events; the input system turns them into this frame's state at the
// start of each frame: touches, the mouse, keys, typed text and the named desktop axes.
//
// Events are applied in the order they were given. A key, mouse button or touch that goes down and
// up before one frame is built stays down for that frame and is let go in the next, so every press
// is seen by the frame's readers.
//
// Screen coordinates are pixels with the origin at the bottom-left corner, x right and y up.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/World.h"
#include "engine/core/math/Vector.h"
#include "engine/input/KeyCode.h"

namespace Engine {

class InputSystem;

// Something that produces input events; polled once per frame with the real time since start-up.
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual void Poll(double realtime, InputSystem& input) = 0;
};

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;  // since the last frame
  float deltaTime = 0;    // real time since the touch last moved
  int tapCount = 1;       // quick taps of one finger near one spot count up
  TouchPhase phase = TouchPhase::Began;
};

enum class CursorLockMode : std::uint8_t { None, Locked, Confined };

// A named desktop axis: two keys (and alternates) that drive it toward -1 and +1, or a mouse reading.
// A named button is an axis read through its positive keys.
struct InputAxis {
  enum class Kind : std::uint8_t { Keys, MouseX, MouseY, MouseScroll };
  std::string name;
  Kind kind = Kind::Keys;
  KeyCode negative = KeyCode::None, positive = KeyCode::None;
  KeyCode altNegative = KeyCode::None, altPositive = KeyCode::None;
  float gravity = 3;      // units per second back to 0 with no key held
  float sensitivity = 3;  // units per second toward the held direction; the factor of a mouse reading
  bool snap = true;       // jump to 0 when the opposite direction is pressed
  bool invert = false;
};

class InputSystem : public WorldSystem {
 public:
  explicit InputSystem(World& world);

  void SetSource(std::shared_ptr<InputSource> source) { source_ = std::move(source); }

  // ---- events from a source (or a test), applied in order at the start of the next frame
  void PressKey(KeyCode key);
  void ReleaseKey(KeyCode key);
  // Characters typed (UTF-8), as text fields read them.
  void TypeText(std::string_view text);
  void TouchDown(int fingerId, Vector2 position);
  void TouchMove(int fingerId, Vector2 position);
  void TouchUp(int fingerId, Vector2 position);
  void TouchUp(int fingerId);  // where the finger is
  void TouchCancel(int fingerId);
  void MoveMouse(Vector2 position);
  // Buttons 0 (left), 1 (right) and 2 (middle); they read as KeyCode::Mouse0 to Mouse2 as well.
  void PressMouseButton(int button);
  void ReleaseMouseButton(int button);
  void ScrollMouse(Vector2 delta);

  // ---- this frame
  bool GetKey(KeyCode key) const { return held_.contains(static_cast<int>(key)); }
  bool GetKeyDown(KeyCode key) const { return down_.contains(static_cast<int>(key)); }
  bool GetKeyUp(KeyCode key) const { return up_.contains(static_cast<int>(key)); }
  bool AnyKey() const { return !held_.empty(); }
  bool AnyKeyDown() const { return !down_.empty(); }
  const std::string& InputString() const { return typed_; }

  bool GetMouseButton(int button) const { return GetKey(MouseKey(button)); }
  bool GetMouseButtonDown(int button) const { return GetKeyDown(MouseKey(button)); }
  bool GetMouseButtonUp(int button) const { return GetKeyUp(MouseKey(button)); }
  Vector2 MousePosition() const { return mouse_; }
  Vector2 MouseDelta() const { return mouseDelta_; }
  Vector2 MouseScrollDelta() const { return scroll_; }
  // False until the source has reported the mouse at least once (a phone has none).
  bool MousePresent() const { return mousePresent_; }

  int TouchCount() const { return static_cast<int>(touches_.size()); }
  // Touches in the order their fingers went down. Out of range gives an empty touch.
  Touch GetTouch(int index) const;
  const std::vector<Touch>& Touches() const { return touches_; }

  // Named desktop axes, smoothed by their gravity and sensitivity; raw gives -1, 0 or 1. An unknown
  // name reads 0.
  float GetAxis(std::string_view name) const;
  float GetAxisRaw(std::string_view name) const;
  bool GetButton(std::string_view name) const;
  bool GetButtonDown(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;
  // Adds or replaces an axis by name. The defaults are "Horizontal" (A/D and the arrows),
  // "Vertical" (S/W and the arrows), "Mouse X", "Mouse Y" and "Mouse ScrollWheel".
  void DefineAxis(InputAxis axis);
  bool HasAxis(std::string_view name) const;

  CursorLockMode CursorLockState() const { return lockState_; }
  void SetCursorLockState(CursorLockMode mode) { lockState_ = mode; }
  bool CursorVisible() const { return cursorVisible_; }
  void SetCursorVisible(bool visible) { cursorVisible_ = visible; }

  // When set, the left mouse button also acts as finger 0, as on a desktop build of a touch game.
  void SetSimulateTouchWithMouse(bool on) { simulateTouch_ = on; }
  bool SimulatesTouchWithMouse() const { return simulateTouch_; }

  // Taps of one finger count up while each starts within this time and distance of the last end.
  static constexpr float kTapTime = 0.3f;
  static constexpr float kTapDistance = 40.0f;

  void BeginFrame() override;
  std::uint64_t StateHash() const override;

 private:
  enum class EventKind : std::uint8_t {
    KeyDown,
    KeyUp,
    Text,
    TouchDown,
    TouchMove,
    TouchUp,
    TouchCancel,
    MouseMove,
    MouseScroll
  };
  struct PendingEvent {
    EventKind kind;
    int code = 0;  // key code or finger id
    Vector2 value;
    std::string text;
    bool hasValue = true;
  };
  struct TouchState {
    Touch touch;
    double lastMoveTime = 0;
    bool releasePending = false;
    TouchPhase releasePhase = TouchPhase::Ended;
  };
  struct AxisState {
    InputAxis axis;
    float value = 0;
  };
  struct LastTap {
    Vector2 position;
    double time = -1e9;
    int count = 0;
  };

  static KeyCode MouseKey(int button) { return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button); }
  void Apply(const PendingEvent& e, double now);
  void ApplyTouchDown(int finger, Vector2 p, double now);
  void ApplyTouchMove(int finger, Vector2 p, double now);
  void ApplyTouchEnd(int finger, Vector2 p, bool hasPosition, TouchPhase phase);
  const AxisState* FindAxis(std::string_view name) const;
  float RawKeyValue(const InputAxis& a) const;
  void StepAxes(float dt);

  World& world_;
  std::shared_ptr<InputSource> source_;
  std::vector<PendingEvent> pending_;
  std::vector<PendingEvent> deferred_;  // releases held over to the next frame

  std::unordered_set<int> held_, down_, up_;
  std::string typed_;

  Vector2 mouse_, mouseDelta_, scroll_;
  bool mousePresent_ = false;

  std::map<int, TouchState> touchStates_;
  std::vector<int> touchOrder_;
  std::vector<Touch> touches_;
  std::map<int, LastTap> lastTaps_;

  std::vector<AxisState> axes_;

  CursorLockMode lockState_ = CursorLockMode::None;
  bool cursorVisible_ = true;
  bool simulateTouch_ = false;
};

// Static reads of the current world's input, in the form gameplay code uses. With no world running
// they read as nothing pressed.
class Input {
 public:
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool AnyKey();
  static bool AnyKeyDown();
  static std::string InputString();

  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vector2 MousePosition();
  static Vector2 MouseScrollDelta();
  static bool MousePresent();

  static int TouchCount();
  static Touch GetTouch(int index);

  static float GetAxis(std::string_view name);
  static float GetAxisRaw(std::string_view name);
  static bool GetButton(std::string_view name);
  static bool GetButtonDown(std::string_view name);
  static bool GetButtonUp(std::string_view name);

  static CursorLockMode CursorLockState();
  static void SetCursorLockState(CursorLockMode mode);
  static bool CursorVisible();
  static void SetCursorVisible(bool visible);

  // Null when no world runs.
  static InputSystem* System();
};

}  // namespace Engine
