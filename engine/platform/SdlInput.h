#pragma once
// SDL's event queue as the input system's source: keys, the mouse (which also acts as finger 0,
// as on a desktop build of a touch game), the wheel and typed text. Window events are kept for
// the runner: a resize sets the screen at once; focus and closing are left for it to act on.
#include <memory>

#include "engine/input/Input.h"

union SDL_Event;

namespace Engine {

class DesktopWindow;

class SdlInput final : public InputSource {
 public:
  explicit SdlInput(DesktopWindow& window) : window_(window) {}

  // A timed script polled first, so scripted and live input can mix (demo runs in a window).
  void SetScript(std::shared_ptr<InputSource> script) { script_ = std::move(script); }
  void Poll(double realtime, InputSystem& input) override;
  // One SDL event into the input system. Events that are not input are noted for the runner.
  void Handle(const SDL_Event& event, InputSystem& input);

  bool QuitRequested() const { return quit_; }
  // Focus changes since the last call: +1 gained after a loss, -1 lost, 0 none.
  int TakeFocusChange();

  static KeyCode FromSdlKey(int sdlKeycode);

 private:
  Vector2 ToScreen(int x, int y) const;

  DesktopWindow& window_;
  std::shared_ptr<InputSource> script_;
  bool quit_ = false;
  bool focusLost_ = false;
  int focusChange_ = 0;
  // Set when the pointer enters the window: SDL's next motion report is only where it rests.
  bool enterPending_ = false;
};

}  // namespace Engine
