#include "engine/platform/HeadlessRunner.h"

#include <fmt/format.h>

#include <chrono>

#include "engine/core/Log.h"

namespace Engine {

std::string RunSummary::ToString() const {
  return fmt::format(
      "vantage: simulated {:.2f} s, {} frames, {} fixed steps, wall {:.3f} s, {} live objects, scene {}, "
      "state hash {:016x}",
      simulatedSeconds, frames, fixedSteps, wallSeconds, liveObjects, activeScene.empty() ? "-" : activeScene,
      stateHash);
}

RunSummary HeadlessRunner::Run(const HeadlessOptions& options, const Setup& setup) {
  auto wallStart = std::chrono::steady_clock::now();
  WorldSettings settings;
  settings.seed = options.seed;
  World world(settings);
  if (options.input) world.GetSystem<InputSystem>().SetSource(options.input);
  if (setup) setup(world);
  if (!options.startScene.empty()) SceneManager::LoadScene(options.startScene);

  auto frames = static_cast<std::int64_t>(std::llround(options.seconds / options.frameSeconds));
  for (std::int64_t i = 0; i < frames; ++i) world.Step(options.frameSeconds);
  double simulated = static_cast<double>(frames) * options.frameSeconds;
  world.ApplicationQuit();

  RunSummary s;
  s.simulatedSeconds = simulated;
  s.frames = world.GetTime().frameCount;
  s.fixedSteps = world.GetTime().fixedStepCount;
  s.liveObjects = world.LiveObjectCount();
  s.stateHash = world.StateHash();
  if (Scene* active = world.ActiveScene()) s.activeScene = active->Name();
  s.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  return s;
}

}  // namespace Engine
