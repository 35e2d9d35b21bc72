#include "engine/platform/RunSession.h"

#include <cmath>

#include "engine/render/RenderSystem.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/PreferenceSaveRetry.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Gui.h"

namespace Engine {
namespace {

// Moves the pinned wall clock with the world's real time at the start of every frame.
class SimulatedWallClock : public WorldSystem {
 public:
  explicit SimulatedWallClock(World& world) : world_(world), start_(WallClock::Now()) {}
  void BeginFrame() override {
    const auto since = std::chrono::duration<double>(world_.GetTime().realtimeSinceStartup);
    WallClock::Pin(start_ + std::chrono::duration_cast<WallClock::TimePoint::duration>(since));
  }

 private:
  World& world_;
  WallClock::TimePoint start_;
};

}  // namespace

RunSession::RunSession(const HeadlessOptions& options, const HeadlessRunner::Setup& setup)
    : options_(options), wallStart_(std::chrono::steady_clock::now()) {
  WorldSettings settings;
  settings.seed = options.seed;
  if (!options.dataDir.empty()) DataFolder::SetPath(options.dataDir);
  auto store = options.inMemoryStore ? PreferenceStore::InMemory() : PreferenceStore::OpenInDataFolder();
  previousStore_ = Prefs::SetCurrent(std::move(store));

  if (options.simulatedWallClock) wallClock_.emplace(WallClock::Now());
  world_ = std::make_unique<World>(settings);
  World& world = *world_;
  // The store saves when the application pauses or quits, as a phone would ask it to.
  world.applicationPaused.Add([](bool paused) {
    if (paused) Prefs::Current().OnApplicationPause();
  });
  world.applicationQuitting.Add([] { Prefs::Current().OnApplicationQuit(); });
  // Input first, then the UI's pointer events, so each frame reads input before the UI acts on it;
  // the GUI system runs the components' OnGUI hooks. Canvases lay out and the GUI ends its frame
  // before the render system draws, so a backend shows this frame's interface.
  InputSystem& input = world.GetSystem<InputSystem>();
  if (options.input) input.SetSource(options.input);
  world.GetSystem<EventSystem>();
  world.GetSystem<GuiSystem>();
  world.GetSystem<PreferenceSaveRetry>();
  world.GetSystem<CanvasSystem>();
  world.GetSystem<RenderSystem>();
  if (options.simulatedWallClock) world.GetSystem<SimulatedWallClock>();
  if (setup) setup(world);
  if (!options.startScene.empty()) SceneManager::LoadScene(options.startScene);
}

RunSession::~RunSession() {
  if (world_) world_->GetSystem<RenderSystem>().SetBackend(nullptr);
  world_.reset();
  wallClock_.reset();
}

std::int64_t RunSession::FixedFrameCount() const {
  // The command line refuses other lengths; a caller's bad one runs no frame rather than overflow.
  const double wanted = options_.seconds / options_.frameSeconds;
  return std::isfinite(wanted) && wanted >= 0 && wanted < 1e15 ? static_cast<std::int64_t>(std::llround(wanted)) : 0;
}

RunSummary RunSession::Finish(double simulatedSeconds) {
  World& world = *world_;
  RunSummary s;
  s.backend = std::string(world.GetSystem<RenderSystem>().Backend().Name());
  if (!options_.screenshot.empty()) s.screenshot = ScreenCapture::CaptureScreenshot(options_.screenshot);
  world.ApplicationQuit();

  s.simulatedSeconds = simulatedSeconds;
  s.frames = world.GetTime().frameCount;
  s.fixedSteps = world.GetTime().fixedStepCount;
  s.liveObjects = world.LiveObjectCount();
  s.stateHash = world.StateHash();
  if (Scene* active = world.ActiveScene()) s.activeScene = active->Name();
  if (!options_.inMemoryStore) {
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
  Prefs::SetCurrent(std::move(previousStore_));
  s.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
  return s;
}

}  // namespace Engine
