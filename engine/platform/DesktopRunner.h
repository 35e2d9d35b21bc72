#pragma once
// Runs the game in a desktop window: each frame SDL's events feed the input system, the world
// steps by the real frame time (or exactly 1/60 s with fixed frames, so the run ends in the
// headless run's state), the OpenGL backend draws and the window shows it. Losing focus pauses
// the application; closing the window quits it.
#include <optional>
#include <string>

#include "engine/platform/HeadlessRunner.h"

namespace Engine {

struct DesktopOptions {
  // Seed, input script, scene, data folder and screenshot as headless; seconds bound the run only
  // when untilClosed is off.
  HeadlessOptions run;
  bool untilClosed = false;
  int width = 1280;
  int height = 720;
  bool fullScreen = false;
  // Every frame counts run.frameSeconds whatever the clock says.
  bool fixedFrame = false;
};

class DesktopRunner {
 public:
  // Nothing, with the reason, when no window or GL context can be made; the run has not started
  // then, so the caller can go on headless.
  static std::optional<RunSummary> Run(const DesktopOptions& options, const HeadlessRunner::Setup& setup,
                                       std::string& error);
};

}  // namespace Engine
