/*
 * Drains SDL's event queue on every Poll and turns the events into calls on the input system,
 * after an optional script has added its own. Key codes pass through FromSdlKey and pointer
 * positions through ToScreen. Quit and focus events only set members, which wait there until
 * QuitRequested or TakeFocusChange is called; a size change goes to Screen at once.
 */
#include "engine/platform/SdlInput.h"

#include <SDL.h>

#include "engine/platform/DesktopWindow.h"
#include "engine/render/Screen.h"

namespace Engine {

// A key with no counterpart here gives None, and Handle then ignores both its press and its
// release.
KeyCode SdlInput::FromSdlKey(int k) {
  // Letters, digits and the ASCII keys share their codes with SDL's.
  if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9)) return static_cast<KeyCode>(k);
  switch (k) {
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_RETURN:
      return KeyCode::Return;
    case SDLK_ESCAPE:
      return KeyCode::Escape;
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_COMMA:
      return KeyCode::Comma;
    case SDLK_MINUS:
      return KeyCode::Minus;
    case SDLK_PERIOD:
      return KeyCode::Period;
    case SDLK_SLASH:
      return KeyCode::Slash;
    case SDLK_DELETE:
      return KeyCode::Delete;
    case SDLK_KP_0:
      return KeyCode::Keypad0;
    case SDLK_KP_1:
      return KeyCode::Keypad1;
    case SDLK_KP_2:
      return KeyCode::Keypad2;
    case SDLK_KP_3:
      return KeyCode::Keypad3;
    case SDLK_KP_4:
      return KeyCode::Keypad4;
    case SDLK_KP_5:
      return KeyCode::Keypad5;
    case SDLK_KP_6:
      return KeyCode::Keypad6;
    case SDLK_KP_7:
      return KeyCode::Keypad7;
    case SDLK_KP_8:
      return KeyCode::Keypad8;
    case SDLK_KP_9:
      return KeyCode::Keypad9;
    case SDLK_KP_PERIOD:
      return KeyCode::KeypadPeriod;
    case SDLK_KP_DIVIDE:
      return KeyCode::KeypadDivide;
    case SDLK_KP_MULTIPLY:
      return KeyCode::KeypadMultiply;
    case SDLK_KP_MINUS:
      return KeyCode::KeypadMinus;
    case SDLK_KP_PLUS:
      return KeyCode::KeypadPlus;
    case SDLK_KP_ENTER:
      return KeyCode::KeypadEnter;
    case SDLK_UP:
      return KeyCode::UpArrow;
    case SDLK_DOWN:
      return KeyCode::DownArrow;
    case SDLK_RIGHT:
      return KeyCode::RightArrow;
    case SDLK_LEFT:
      return KeyCode::LeftArrow;
    case SDLK_INSERT:
      return KeyCode::Insert;
    case SDLK_HOME:
      return KeyCode::Home;
    case SDLK_END:
      return KeyCode::End;
    case SDLK_PAGEUP:
      return KeyCode::PageUp;
    case SDLK_PAGEDOWN:
      return KeyCode::PageDown;
    case SDLK_RSHIFT:
      return KeyCode::RightShift;
    case SDLK_LSHIFT:
      return KeyCode::LeftShift;
    case SDLK_RCTRL:
      return KeyCode::RightControl;
    case SDLK_LCTRL:
      return KeyCode::LeftControl;
    case SDLK_RALT:
      return KeyCode::RightAlt;
    case SDLK_LALT:
      return KeyCode::LeftAlt;
    default:
      break;
  }
  // SDL numbers F1 to F12 in a row, so the distance from F1 carries over: SDLK_F5 is SDLK_F1 + 4
  // and becomes KeyCode::F1 + 4. KeyCode must keep its twelve in a row too.
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  return KeyCode::None;
}

Vector2 SdlInput::ToScreen(int x, int y) const {
  // SDL gives window coordinates from the top-left; the screen is frame-buffer pixels from the
  // bottom-left (the two differ on HiDPI displays).
  PixelSize win = window_.Size(), fb = window_.DrawableSize();
  // A window with no width or height keeps a scale of 1 rather than divide by zero.
  float sx = win.width > 0 ? static_cast<float>(fb.width) / static_cast<float>(win.width) : 1;
  float sy = win.height > 0 ? static_cast<float>(fb.height) / static_cast<float>(win.height) : 1;
  // With an 800x600 window over a 1600x1200 frame buffer, (100, 50) becomes (200, 1100): both
  // scales are 2, and y is counted up from the bottom.
  return {static_cast<float>(x) * sx, static_cast<float>(fb.height) - static_cast<float>(y) * sy};
}

int SdlInput::TakeFocusChange() {
  // Reading clears the change, so a second call gives 0 until another focus event is handled.
  int change = focusChange_;
  focusChange_ = 0;
  return change;
}

void SdlInput::Poll(double realtime, InputSystem& input) {
  if (script_) script_->Poll(realtime, input);
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event, input);
}

void SdlInput::Handle(const SDL_Event& e, InputSystem& input) {
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        // SDL sends this for size changes made by the program as well as by the user, so a switch
        // to or from full screen that alters the size is picked up here too.
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          PixelSize fb = window_.DrawableSize();
          Screen::SetDisplay(fb.width, fb.height, window_.Dpi());
          Screen::SetFullScreen(window_.FullScreen());
          break;
        }
        case SDL_WINDOWEVENT_FOCUS_LOST:
          focusLost_ = true;
          focusChange_ = -1;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          // A gain with no loss before it, such as a new window's first focus, reports nothing. A
          // loss not yet read is cancelled by the gain, so leaving and returning between two reads
          // gives 0; once the -1 has been taken, the gain gives 1.
          if (focusLost_) focusChange_ = focusChange_ == -1 ? 0 : 1;
          focusLost_ = false;
          break;
        case SDL_WINDOWEVENT_ENTER:
          enterPending_ = true;
          break;
        case SDL_WINDOWEVENT_LEAVE:
          enterPending_ = false;
          break;
        case SDL_WINDOWEVENT_CLOSE:
          quit_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // SDL repeats the down event while a key is held; the key must count as pressed once.
      // Repeated characters still arrive as text events.
      if (e.key.repeat) break;
      KeyCode key = FromSdlKey(e.key.keysym.sym);
      if (key == KeyCode::None) break;
      if (e.type == SDL_KEYDOWN)
        input.PressKey(key);
      else
        input.ReleaseKey(key);
      break;
    }
    case SDL_TEXTINPUT:
      // Characters come from this event and not from key codes, because SDL has already applied
      // the keyboard layout and modifiers to the text.
      input.TypeText(e.text.text);
      break;
    case SDL_MOUSEMOTION:
      // Mouse events that SDL makes up from touches carry this id; motion and buttons both drop
      // them.
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      if (enterPending_) {
        // The first report after entering is where the pointer already was (SDL sends it when a
        // window opens under a resting pointer); the pointer counts once it moves or presses.
        enterPending_ = false;
        break;
      }
      // In relative mode only the deltas carry meaning, so they are added to the last position.
      // SDL counts y downwards, hence the minus: a motion of (5, 3) from (100, 100) gives (105,
      // 97).
      if (SDL_GetRelativeMouseMode()) {
        Vector2 now = input.MousePosition();
        input.MoveMouse({now.x + static_cast<float>(e.motion.xrel), now.y - static_cast<float>(e.motion.yrel)});
      } else {
        input.MoveMouse(ToScreen(e.motion.x, e.motion.y));
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      // The input system counts left, right, middle as 0, 1, 2, while SDL has left 1, middle 2,
      // right 3. Other buttons are ignored.
      int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                   : e.button.button == SDL_BUTTON_RIGHT  ? 1
                   : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                          : -1;
      if (button < 0) break;
      // A press or release shows the pointer is in use, so the next motion must not be swallowed
      // as a resting report.
      enterPending_ = false;
      // The move comes before the button change so that the click lands at its own point, even
      // when the motion leading there was skipped.
      if (!SDL_GetRelativeMouseMode()) input.MoveMouse(ToScreen(e.button.x, e.button.y));
      if (e.type == SDL_MOUSEBUTTONDOWN)
        input.PressMouseButton(button);
      else
        input.ReleaseMouseButton(button);
      break;
    }
    case SDL_MOUSEWHEEL: {
      // Undoes reversed scrolling, so the sign does not depend on that setting: a y of -1 marked
      // as flipped becomes 1.
      float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      input.ScrollMouse({static_cast<float>(e.wheel.x) * flip, static_cast<float>(e.wheel.y) * flip});
      break;
    }
    default:
      break;
  }
}

}  // namespace Engine
