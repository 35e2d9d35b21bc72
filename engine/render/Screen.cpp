/*
 * Reads and writes the screen state held in the render globals; nothing is stored here. Each call
 * looks that state up afresh, so it acts on the current world's screen, or on the process-wide one
 * when no world runs. Sizes are checked before the first write, so a refused call changes nothing.
 */
#include "engine/render/Screen.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Engine {
namespace {

ScreenState& S() { return RenderSystem::Globals().screen; }

}  // namespace

int Screen::Width() { return S().width; }
int Screen::Height() { return S().height; }
float Screen::Dpi() { return S().dpi; }
bool Screen::FullScreen() { return S().fullScreen; }
void Screen::SetFullScreen(bool on) { S().fullScreen = on; }
Resolution Screen::CurrentResolution() { return S().display; }
int Screen::GetSleepTimeout() { return S().sleepTimeout; }
void Screen::SetSleepTimeout(int value) { S().sleepTimeout = value; }
// Zero or a negative density keeps the present value.
void Screen::SetDpi(float dpi) { S().dpi = dpi > 0 ? dpi : S().dpi; }
void Screen::SetSafeArea(Rect area) { S().safeArea = area; }
void Screen::ResetSafeArea() { S().safeArea.reset(); }

Rect Screen::SafeArea() {
  const ScreenState& s = S();
  Rect full(0, 0, static_cast<float>(s.width), static_cast<float>(s.height));
  if (!s.safeArea) return full;
  // The stored area is left as set and its edges are clamped on each read, so it adapts when the
  // resolution changes. On a 1280 wide screen, edges at -20 and 1300 become 0 and 1280.
  float x0 = std::clamp(s.safeArea->XMin(), 0.0f, full.width), x1 = std::clamp(s.safeArea->XMax(), 0.0f, full.width);
  float y0 = std::clamp(s.safeArea->YMin(), 0.0f, full.height), y1 = std::clamp(s.safeArea->YMax(), 0.0f, full.height);
  return Rect::MinMaxRect(x0, y0, x1, y1);
}

void Screen::SetResolution(int width, int height, bool fullScreen) {
  if (width < 1 || height < 1) {
    Log::Warning("Screen resolution {0}x{1} refused: both sides must be at least 1 pixel", width, height);
    return;
  }
  // The display is left alone, so CurrentResolution still gives the display's size afterwards.
  ScreenState& s = S();
  s.width = width;
  s.height = height;
  s.fullScreen = fullScreen;
}

void Screen::SetDisplay(int width, int height, float dpi) {
  if (width < 1 || height < 1) {
    Log::Warning("Display size {0}x{1} refused: both sides must be at least 1 pixel", width, height);
    return;
  }
  ScreenState& s = S();
  s.display.width = width;
  s.display.height = height;
  // The screen takes the display's full size, replacing any earlier SetResolution; the refresh
  // rate and full-screen switch stay.
  s.width = width;
  s.height = height;
  if (dpi > 0) s.dpi = dpi;
}

}  // namespace Engine
