#pragma once
// What a run of the game sets up and tears down, with or without a window: the data folder and
// preference store, the world with its systems in a fixed order, the start scene, and at the end
// the screenshot, the quit and the summary. Both runners share it, so a window run with fixed
// frames ends in the same state as a headless one.
#include <chrono>
#include <memory>
#include <optional>

#include "engine/device/WallClock.h"
#include "engine/platform/HeadlessRunner.h"
#include "engine/render/ScreenCapture.h"

namespace Engine {

class PreferenceStore;

class RunSession {
 public:
  RunSession(const HeadlessOptions& options, const HeadlessRunner::Setup& setup);
  // Takes the backend out before the world goes, while the systems it draws from still exist.
  ~RunSession();
  RunSession(const RunSession&) = delete;
  RunSession& operator=(const RunSession&) = delete;

  World& GetWorld() { return *world_; }
  // Frames of the options' length that make up the options' seconds.
  std::int64_t FixedFrameCount() const;
  // Saves the screenshot if one was asked for, quits the application and sums the run up.
  RunSummary Finish(double simulatedSeconds);

 private:
  HeadlessOptions options_;
  std::chrono::steady_clock::time_point wallStart_;
  std::unique_ptr<PreferenceStore> previousStore_;
  std::optional<ScopedWallClock> wallClock_;
  std::unique_ptr<World> world_;
};

}  // namespace Engine
