#pragma once
// Runs the game without a window: fixed frame lengths, seeded randomness, scripted input.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/World.h"
#include "engine/platform/InputScript.h"
#include "engine/render/ScreenCapture.h"

namespace Engine {

struct HeadlessOptions {
  double seconds = 30;
  std::uint64_t seed = 1;
  float frameSeconds = 1.0f / 60.0f;
  std::shared_ptr<InputSource> input;
  std::string startScene;
  // Where the preference store and data files live; empty for the default data folder.
  std::string dataDir;
  // Keep preferences in memory only (tests), leaving the data folder alone.
  bool inMemoryStore = false;
  // A PNG of the last frame, written at the end of the run; empty for none.
  std::string screenshot;
  // The wall clock (WallClock::Now) runs with the simulated frames, from the moment the run
  // started, so what reads the date (ad capping, daily timers) plays out alike on every run.
  bool simulatedWallClock = true;
};

struct RunSummary {
  double simulatedSeconds = 0;
  std::int64_t frames = 0;
  std::int64_t fixedSteps = 0;
  double wallSeconds = 0;
  std::size_t liveObjects = 0;
  std::uint64_t stateHash = 0;
  std::string activeScene;
  std::string backend;  // the render backend's name
  // Only when a screenshot was asked for.
  std::optional<CaptureResult> screenshot;
  // Empty when every preference change reached the disk; else what was not saved, and why.
  std::string notSaved;

  std::string ToString() const;
};

class HeadlessRunner {
 public:
  // The setup registers scenes and templates into the fresh world before the first frame. The run
  // ends early, with the quit hooks, when QuitSignals reports a signal.
  using Setup = std::function<void(World&)>;
  static RunSummary Run(const HeadlessOptions& options, const Setup& setup);
};

}  // namespace Engine
