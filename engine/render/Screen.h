#pragma once
// The screen the game draws on: size in pixels, density, safe area, full-screen switch and the
// sleep timeout. Headless runs have a settable 1280 x 720 screen; a window backend sets its own.
#include "engine/core/math/Geometry.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

namespace SleepTimeout {
inline constexpr int NeverSleep = -1;
inline constexpr int SystemSetting = -2;
}  // namespace SleepTimeout

class Screen {
 public:
  static int Width();
  static int Height();
  static float Dpi();
  // In pixels from the bottom-left; the whole screen unless set (and always within it).
  static Rect SafeArea();
  static bool FullScreen();
  static void SetFullScreen(bool on);
  // Sizes below 1 are refused with a log line.
  static void SetResolution(int width, int height, bool fullScreen);
  // The display's own resolution (what the screen is at its largest).
  static Resolution CurrentResolution();
  static int GetSleepTimeout();
  // Seconds, or SleepTimeout::NeverSleep / SystemSetting.
  static void SetSleepTimeout(int value);

  // For the platform layer and tests: the display the screen sits on. Also sets the screen's size.
  static void SetDisplay(int width, int height, float dpi);
  static void SetDpi(float dpi);
  static void SetSafeArea(Rect area);
  static void ResetSafeArea();
};

}  // namespace Engine
