// One headless frame of the "Game" scene, broken down by phase. Two probe systems, one made
// before every other system and one after, stamp the time at each boundary of the frame where
// the world hands over to its systems; the time between two stamps is one phase.
#include <benchmark/benchmark.h>

#include <chrono>

#include "content/scenes/Scenes.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Gui.h"

using namespace Engine;

namespace {

using Clock = std::chrono::steady_clock;

enum Phase {
  FrameStart,
  SystemsBegin,
  FixedSteps,
  BeforePhysics,
  Physics,
  FrameStep,
  SystemsAnimate,
  LateStep,
  SystemsRender,
  EndOfFrame,
  SystemsEnd,
  Sweep,
  kPhases
};

struct Stamps {
  Clock::time_point mark;
  double seconds[kPhases] = {};
  void Note(Phase phase) {
    const Clock::time_point now = Clock::now();
    seconds[phase] += std::chrono::duration<double>(now - mark).count();
    mark = now;
  }
};

Stamps* g_stamps = nullptr;

// The first probe ends the phases that come before the systems; the last ends the systems' own.
template <bool First>
struct Probe : WorldSystem {
  explicit Probe(World&) {}
  void BeginFrame() override { Note(First ? FrameStart : SystemsBegin); }
  void BeforeFixedStep(float) override {
    if (First) Note(FixedSteps);
  }
  void FixedStep(float) override { Note(First ? BeforePhysics : Physics); }
  void Animate() override { Note(First ? FrameStep : SystemsAnimate); }
  void Render() override { Note(First ? LateStep : SystemsRender); }
  void EndFrame() override { Note(First ? EndOfFrame : SystemsEnd); }
  static void Note(Phase phase) {
    if (g_stamps) g_stamps->Note(phase);
  }
};

void GameSceneFrame(benchmark::State& state) {
  LogCapture quiet(LogLevel::Error);
  ScopedPrefs prefs;
  {
    World world;
    // Made in the order the headless runner makes them, after the first probe.
    world.GetSystem<Probe<true>>();
    world.GetSystem<InputSystem>();
    world.GetSystem<EventSystem>();
    world.GetSystem<GuiSystem>();
    Content::Install(world);
    SceneManager::LoadScene("Game");
    // The scene loads, makes its systems (physics among them) and settles.
    for (int i = 0; i < 120; ++i) world.Step(1.0f / 60);
    world.GetSystem<Probe<false>>();

    Stamps stamps;
    g_stamps = &stamps;
    for (auto _ : state) {
      stamps.mark = Clock::now();
      world.Step(0.02f);  // one fixed step in every frame
      stamps.Note(Sweep);
    }
    g_stamps = nullptr;
    const char* names[kPhases] = {"frame_start_us",    "systems_begin_us", "fixed_step_us",      "before_physics_us",
                                  "physics_us",        "frame_step_us",    "systems_animate_us", "late_step_us",
                                  "systems_render_us", "end_of_frame_us",  "systems_end_us",     "sweep_us"};
    for (int p = 0; p < kPhases; ++p)
      state.counters[names[p]] = benchmark::Counter(stamps.seconds[p] * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["objects"] = static_cast<double>(world.LiveObjectCount());
  }
}
BENCHMARK(GameSceneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
