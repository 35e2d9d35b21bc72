// The third-person camera among 2 000 static boxes: one whole camera frame for each view collision
// algorithm, and the target cast plus the algorithm's cast on their own. A counting operator new
// checks that the target and volumetric casts allocate nothing once their hit lists have grown.
// Last, the frame with the game's three camera effects playing, and the effects' own step, which
// must allocate nothing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bench/CountingAllocator.h"
#include "content/scenes/CameraRig.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/PreferenceStore.h"
#include "game/camera/CameraInstance.h"
#include "game/camera/CameraManager.h"
#include "game/camera/collision/CameraCollision.h"
#include "game/camera/collision/CollisionConfig.h"
#include "game/camera/config/DefaultConfigs.h"
#include "game/camera/effects/EffectManager.h"
#include "game/camera/effects/FireKick.h"
#include "game/camera/effects/ShakeEffects.h"
#include "game/camera/effects/SpringEffects.h"
#include "game/camera/input/InputManager.h"
#include "game/camera/modes/ThirdPersonCameraMode.h"
#include "tests/support/TempDir.h"  // the scratch data folder the tests use

namespace {

using namespace Engine;
using namespace Game::Character;
using Game::Character::Input::InputType;

constexpr float kStep = 0.02f;  // one fixed step per frame, so every frame runs the collision
constexpr int kWarmUpFrames = 200;
constexpr float kYardX = 150, kYardZ = 120;
constexpr const char* kAlgorithms[] = {"Simple", "Spherical", "Volumetric"};

using BenchSupport::Allocations;

// A look input turning the camera round steadily, so it swings into the boxes about the hero.
class TurningPreset : public Input::GameInput {
 public:
  Input::InputPreset PresetType() const override { return Input::InputPreset::ThirdPerson; }
  void UpdateInput(std::span<Input::Input> inputs) override {
    SetInput(inputs, InputType::Rotate, Vector2{0.6f, 0.05f});
    SetInput(inputs, InputType::Move, Vector2{0, 1});
  }
};

// A data folder of its own, so the camera stores read and write nothing of the user's.
struct ScratchDataFolder {
  TestSupport::TempDir dir;
  ScratchDataFolder() { DataFolder::SetPath(dir.Path()); }
  ~ScratchDataFolder() { DataFolder::SetPath({}); }
};

// 2 000 cubes of 0.8 to 2.2 m across and 0.5 to 3 m high on a 50 x 40 grid of 3 m: crates, walls
// and sheds close enough that a 2 m camera arm meets one most of the time.
void BuildYard(std::mt19937& rng) {
  std::uniform_real_distribution<float> width(0.8f, 2.2f), height(0.5f, 3.0f), jitter(-0.4f, 0.4f), turn(0, 90);
  for (int i = 0; i < 50; ++i)
    for (int j = 0; j < 40; ++j) {
      const float h = height(rng);
      GameObject* box = GameObject::Create("Box");
      box->transform()->SetPosition({i * 3.0f + 1.5f + jitter(rng), h * 0.5f, j * 3.0f + 1.5f + jitter(rng)});
      box->transform()->SetRotation(Quaternion::Euler(0, turn(rng), 0));
      box->AddComponent<BoxCollider>()->SetSize({width(rng), h, width(rng)});
    }
}

// The game scene's camera rig, with a preset feeding its input on the camera root; the hero walks a
// 30 m circle through the yard.
struct Rig {
  LogCapture quiet{LogLevel::Warning};
  ScratchDataFolder data;
  ScopedPrefs prefs;
  World world;
  Transform* hero = nullptr;
  ThirdPersonCameraMode* mode = nullptr;
  Config* modeConfig = nullptr;
  CameraCollision* collision = nullptr;
  Camera* camera = nullptr;
  float walked = 0;
  long frames = 0;
  bool ready = false;  // the scene's rig gave every part the benchmark reads

  explicit Rig(std::string_view algorithm) {
    std::mt19937 rng(5);
    world.SuspendActivation();
    BuildYard(rng);
    auto* input = GameObject::Create("CameraInput", CameraInstance::GetCameraRoot()->transform());
    input->AddComponent<TurningPreset>();
    input->AddComponent<Input::InputManager>();
    hero = GameObject::Create("Hero")->transform();
    Content::BuildCameraRig(hero);
    world.ResumeActivation();
    const CameraManager* manager = CameraManager::Instance();
    mode = manager ? dynamic_cast<ThirdPersonCameraMode*>(manager->ActivateModeOnStart.Get()) : nullptr;
    modeConfig = mode ? mode->Configuration() : nullptr;
    collision = CameraCollision::Instance();
    CollisionConfig* collisionConfig = collision ? collision->config.Get() : nullptr;
    camera = collision ? collision->viewCamera.Get() : nullptr;
    if (!mode || !modeConfig || !collisionConfig || !camera || !collision->targetCollision) return;
    ready = true;
    collisionConfig->SetSelection("Default", "CollisionAlgorithm", algorithm);
    Walk();
    for (int i = 0; i < kWarmUpFrames; ++i) Frame();
  }

  void Walk() {
    constexpr float radius = 30, speed = 1.5f;
    walked += speed * kStep;
    const float a = walked / radius;
    hero->SetPosition({kYardX * 0.5f + radius * std::cos(a), 0, kYardZ * 0.5f + radius * std::sin(a)});
    hero->SetRotation(Quaternion::Euler(0, -a * 57.29578f, 0));
  }
  void Frame() {
    Walk();
    world.Step(kStep);
    ++frames;
  }
  bool Blocked() const { return mode->collisionDistance < modeConfig->GetFloat("Distance") - 1e-3f; }
};

// One camera frame: the world step that runs the mode's fixed step (the casts) and its update.
void ThirdPersonCameraFrame(benchmark::State& state, std::string_view algorithm) {
  Rig rig(algorithm);
  if (!rig.ready || rig.collision->GetCollisionAlgorithm(algorithm) == nullptr) {
    state.SkipWithError("the camera collision service did not start");
    return;
  }
  long frames = 0, blocked = 0;
  const long before = Allocations();
  for (auto _ : state) {
    rig.Frame();
    blocked += rig.Blocked();
    ++frames;
  }
  state.SetItemsProcessed(frames);
  state.counters["allocs_per_frame"] = static_cast<double>(Allocations() - before) / static_cast<double>(frames);
  state.counters["blocked_share"] = static_cast<double>(blocked) / static_cast<double>(frames);
}

// The same frame without the camera rig: what the world step costs in the yard on its own.
void YardFrameWithoutCamera(benchmark::State& state) {
  LogCapture quiet{LogLevel::Warning};
  World world;
  std::mt19937 rng(5);
  BuildYard(rng);
  for (int i = 0; i < kWarmUpFrames; ++i) world.Step(kStep);
  long frames = 0;
  const long before = Allocations();
  for (auto _ : state) {
    world.Step(kStep);
    ++frames;
  }
  state.SetItemsProcessed(frames);
  state.counters["allocs_per_frame"] = static_cast<double>(Allocations() - before) / static_cast<double>(frames);
}
BENCHMARK(YardFrameWithoutCamera)->Unit(benchmark::kMicrosecond);

// What the mode hands the collision service in one frame.
struct CastInput {
  Vector3 target, head, direction;
  float distance;
};

// The target cast and the algorithm's cast alone, replayed from inputs recorded over a walk round
// the yard: what the frame spends in collision, and whether it allocates there.
void CameraCollisionCasts(benchmark::State& state, std::string_view algorithm) {
  Rig rig(algorithm);
  TargetCollision* target = rig.ready ? rig.collision->targetCollision.get() : nullptr;
  ViewCollision* view = rig.ready ? rig.collision->GetCollisionAlgorithm(algorithm) : nullptr;
  if (!target || !view) {
    state.SkipWithError("the camera collision service did not start");
    return;
  }
  std::vector<CastInput> inputs;
  for (int i = 0; i < 4096; ++i) {
    rig.Frame();
    inputs.push_back({rig.mode->targetPos, rig.mode->GetTargetHeadPos(), rig.camera->transform()->Forward(),
                      rig.modeConfig->GetFloat("Distance")});
  }
  auto cast = [&](const CastInput& in, long& targetAllocations, long& viewAllocations) {
    const long start = Allocations();
    const float t = target->CalculateTarget(in.head, in.target);
    const long afterTarget = Allocations();
    const float d = view->Process(in.head * (1 - t) + in.target * t, in.direction, in.distance);
    targetAllocations += afterTarget - start;
    viewAllocations += Allocations() - afterTarget;
    return d;
  };
  // One pass first, so the hit lists reach the size the walk needs.
  long ignoredTarget = 0, ignoredView = 0;
  for (const CastInput& in : inputs) benchmark::DoNotOptimize(cast(in, ignoredTarget, ignoredView));

  long casts = 0, targetAllocations = 0, viewAllocations = 0;
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cast(inputs[next], targetAllocations, viewAllocations));
    next = next + 1 == inputs.size() ? 0 : next + 1;
    ++casts;
  }
  state.SetItemsProcessed(casts);
  state.counters["allocs_per_target_cast"] = static_cast<double>(targetAllocations) / static_cast<double>(casts);
  state.counters["allocs_per_view_cast"] = static_cast<double>(viewAllocations) / static_cast<double>(casts);
  if (targetAllocations != 0) state.SkipWithError("the target cast allocated");
  if (algorithm == "Volumetric" && viewAllocations != 0) state.SkipWithError("the volumetric cast allocated");
}

// The sprint shake, the fall bounce and the fire kick of the scene's rig, all looping so all three
// play on every frame; null when the rig has no effects.
EffectManager* PlayTheGamesEffects() {
  EffectManager* effects = EffectManager::Instance();
  if (!effects) return nullptr;
  auto* shake = effects->Create<CameraEffects::SprintShake>();
  auto* fall = effects->Create<CameraEffects::Fall>();
  auto* kick = effects->Create<CameraEffects::FireKick>();
  fall->ImpactVelocity = 12;
  kick->KickAngle = 3;
  for (CameraEffects::CameraEffect* effect :
       {static_cast<CameraEffects::CameraEffect*>(shake), static_cast<CameraEffects::CameraEffect*>(fall),
        static_cast<CameraEffects::CameraEffect*>(kick)}) {
    effect->Loop = true;
    effect->Play();
  }
  return effects;
}

int Playing(const EffectManager& effects) {
  int n = 0;
  for (const auto& effect : effects.effects) n += effect && effect->Playing;
  return n;
}

// The whole camera frame of ThirdPersonCameraFrame/Simple with the three effects on top.
void CameraFrameWithThreeEffects(benchmark::State& state) {
  Rig rig("Simple");
  EffectManager* effects = rig.ready ? PlayTheGamesEffects() : nullptr;
  if (!effects) {
    state.SkipWithError("the camera rig has no effect manager");
    return;
  }
  for (int i = 0; i < 50; ++i) rig.Frame();
  long frames = 0;
  const long before = Allocations();
  for (auto _ : state) {
    rig.Frame();
    ++frames;
  }
  state.SetItemsProcessed(frames);
  state.counters["allocs_per_frame"] = static_cast<double>(Allocations() - before) / static_cast<double>(frames);
  state.counters["effects_playing"] = Playing(*effects);
}
BENCHMARK(CameraFrameWithThreeEffects)->Unit(benchmark::kMicrosecond);

// The effects' part of the frame alone: their clocks, the noise and the springs, on the camera.
void CameraEffectsStep(benchmark::State& state) {
  Rig rig("Simple");
  EffectManager* effects = rig.ready ? PlayTheGamesEffects() : nullptr;
  if (!effects) {
    state.SkipWithError("the camera rig has no effect manager");
    return;
  }
  rig.Frame();  // a frame time for the clocks
  long steps = 0;
  const long before = Allocations();
  for (auto _ : state) {
    effects->PostUpdate();
    ++steps;
  }
  const long allocations = Allocations() - before;
  state.SetItemsProcessed(steps);
  state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(steps);
  state.counters["effects_playing"] = Playing(*effects);
  if (allocations != 0) state.SkipWithError("the camera effects allocated");
  if (Playing(*effects) != 3) state.SkipWithError("not all three effects played");
}
BENCHMARK(CameraEffectsStep);

// A parameter file of N modes of one entry each, untyped as a hand-written file may be, read by a
// waking store, at N, 4N and 16N modes. When the load is linear the time per mode (per_mode) stays
// about the same (it creeps up as the tables outgrow the caches) and the BigO line fits N or N lg N;
// a quadratic load shows a fourfold time per mode at each step.
void CameraParameterFileLoad(benchmark::State& state) {
  const auto modes = static_cast<std::size_t>(state.range(0));
  LogCapture quiet{LogLevel::Warning};
  ScratchDataFolder data;
  std::string text = "{";
  for (std::size_t i = 0; i < modes; ++i)
    text += "\"M" + std::to_string(i) + "\":{\"FOV\":[\"Range\"," + std::to_string(20 + i % 80) + ",20,100]},";
  text.back() = '}';
  std::filesystem::create_directories(data.dir / "Resources");
  if (!WriteFileAtomically(data.dir / "Resources" / "ThirdPersonConfig.json", text)) {
    state.SkipWithError("cannot write the parameter file");
    return;
  }
  World world;
  for (auto _ : state) {
    auto* object = GameObject::Create("Store");
    const auto* store = object->AddComponent<ThirdPersonConfig>();
    if (store->Params.Size() != 12 + modes) {
      state.SkipWithError("the file's modes were not all read");
      return;
    }
    world.DestroyImmediate(object);
  }
  state.SetComplexityN(state.range(0));
  state.counters["file_bytes"] = static_cast<double>(text.size());
  state.counters["per_mode"] = benchmark::Counter(
      static_cast<double>(modes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(CameraParameterFileLoad)->Arg(6250)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

const bool registered = [] {
  for (const char* algorithm : kAlgorithms) {
    benchmark::RegisterBenchmark((std::string("ThirdPersonCameraFrame/") + algorithm).c_str(), ThirdPersonCameraFrame,
                                 std::string_view(algorithm))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("CameraCollisionCasts/") + algorithm).c_str(), CameraCollisionCasts,
                                 std::string_view(algorithm))
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
