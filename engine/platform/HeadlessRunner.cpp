#include "engine/platform/HeadlessRunner.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/QuitSignals.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/PreferenceSaveRetry.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Gui.h"

namespace Engine {

std::string RunSummary::ToString() const {
  return fmt::format(
             "vantage: simulated {:.2f} s, {} frames, {} fixed steps, wall {:.3f} s, {} live objects, scene {}, "
             "state hash {:016x}",
             simulatedSeconds, frames, fixedSteps, wallSeconds, liveObjects, activeScene.empty() ? "-" : activeScene,
             stateHash) +
         (notSaved.empty() ? "" : "; " + notSaved);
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
  world.GetSystem<PreferenceSaveRetry>();
  if (setup) setup(world);
  if (!options.startScene.empty()) SceneManager::LoadScene(options.startScene);

  // The command line refuses other lengths; a caller's bad one runs no frame rather than overflow.
  const double wanted = options.seconds / options.frameSeconds;
  auto frames =
      std::isfinite(wanted) && wanted >= 0 && wanted < 1e15 ? static_cast<std::int64_t>(std::llround(wanted)) : 0;
  std::int64_t ran = 0;
  for (; ran < frames && !QuitSignals::Requested(); ++ran) world.Step(options.frameSeconds);
  if (int signal = QuitSignals::Requested())
    Log::Info("Headless run: quitting on signal {0} after {1} frames", signal, ran);
  double simulated = static_cast<double>(ran) * options.frameSeconds;
  world.ApplicationQuit();

  RunSummary s;
  s.simulatedSeconds = simulated;
  s.frames = world.GetTime().frameCount;
  s.fixedSteps = world.GetTime().fixedStepCount;
  s.liveObjects = world.LiveObjectCount();
  s.stateHash = world.StateHash();
  if (Scene* active = world.ActiveScene()) s.activeScene = active->Name();
  if (!options.inMemoryStore) {
    const PreferenceStore& used = Prefs::Current();
    if (used.IsReadOnly())
      s.notSaved = "nothing was saved: the preferences were read-only this run";
    else if (used.IsInMemory())
      s.notSaved = "nothing was saved: the preference store could not be opened";
    else if (used.HasUnsavedChanges())
      s.notSaved = "the last preference changes were not saved";
  }
  // The run's store goes with the run, and with it the data folder's lock, so a later run on the
  // same folder (in this process) can write there.
  Prefs::SetCurrent(std::move(previousStore));
  s.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  return s;
}

}  // namespace Engine
