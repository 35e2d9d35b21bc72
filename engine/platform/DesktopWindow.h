#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context (entry points through
// libepoxy). SDL's video starts with the first window and stays up until the process ends.
#include <memory>
#include <string>

#include "engine/input/Input.h"

struct SDL_Window;

namespace Engine {

struct WindowOptions {
  int width = 1280;
  int height = 720;
  bool fullScreen = false;
  // Not shown on screen (tests): the context still draws into its frame buffers.
  bool hidden = false;
  std::string title = "Vantage";
};

struct PixelSize {
  int width = 0;
  int height = 0;
};

class DesktopWindow {
 public:
  // Null with the reason when SDL's video cannot start (no display), or the window or a GL 3.3
  // core context cannot be made.
  static std::unique_ptr<DesktopWindow> Open(const WindowOptions& options, std::string& error);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  SDL_Window* Handle() const { return window_; }
  void* GlContext() const { return context_; }
  // The window's size in screen coordinates and its frame buffer's in pixels (larger on HiDPI).
  PixelSize Size() const;
  PixelSize DrawableSize() const;
  // The display's dots per inch, or 0 when SDL cannot tell.
  float Dpi() const;
  bool FullScreen() const;

  void SetSize(int width, int height);
  void SetFullScreen(bool on);
  // Locked hides the cursor and reports relative motion; confined keeps it in the window.
  void SetCursor(CursorLockMode mode, bool visible);
  void Swap();
  // Makes this window's context the current one (after another window's went away).
  void MakeCurrent();

 private:
  DesktopWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace Engine
