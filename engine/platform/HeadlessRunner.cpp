#include "engine/platform/HeadlessRunner.h"

#include <fmt/format.h>

#include <chrono>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Gui.h"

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
  if (!options.dataDir.empty()) DataFolder::SetPath(options.dataDir);
  auto store = options.inMemoryStore ? PreferenceStore::InMemory() : PreferenceStore::OpenInDataFolder();
  auto previousStore = Prefs::SetCurrent(std::move(store));

  World world(settings);
  // The store saves when the application pauses or quits, as a phone would ask it to.
  world.applicationPaused.Add([](bool paused) {
    if (paused) Prefs::Current().OnApplicationPause();
  });
  world.applicationQuitting.Add([] { Prefs::Current().OnApplicationQuit(); });
  // Input first, then the UI's pointer events, so each frame reads input before the UI acts on it;
  // the GUI system runs the components' OnGUI hooks.
  InputSystem& input = world.GetSystem<InputSystem>();
  if (options.input) input.SetSource(options.input);
  world.GetSystem<EventSystem>();
  world.GetSystem<GuiSystem>();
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
  if (previousStore) Prefs::SetCurrent(std::move(previousStore));
  s.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  return s;
}

}  // namespace Engine
