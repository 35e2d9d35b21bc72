// The demo city's costs: building it from its file, one frame of the game scene in the empty city
// against the same frame with the city taken away (the old yard alone), the physics step of both,
// and rays and sphere casts into the city against the same casts into the yard.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "content/city/CityBuilder.h"
#include "content/scenes/Scenes.h"
#include "content/settings/ProjectLayers.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

using namespace Engine;

namespace {

// One fixed step and one frame step a frame.
constexpr float kFrame = 0.02f;

void BM_BuildCityFromFile(benchmark::State& state) {
  LogCapture quiet(LogLevel::Warning);
  for (auto _ : state) {
    state.PauseTiming();
    {
      World world;
      Content::ApplyLayers(world);  // a world is the current one while it lives
      state.ResumeTiming();
      Content::City::CityStats stats;
      benchmark::DoNotOptimize(Content::City::BuildCityFromFile(&stats));
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildCityFromFile)->Unit(benchmark::kMillisecond);

// The game scene after a few seconds, with or without the city around the yard.
struct GameWorld {
  LogCapture quiet{LogLevel::Warning};
  World world;
  Vector3 yard;
  explicit GameWorld(bool withCity) {
    Content::Install(world);
    world.Step(kFrame);
    SceneManager::LoadScene("Game");
    world.Advance(3, kFrame);
    yard = GameObject::Find("PhysicsYard")->transform()->Position();
    if (!withCity) DestroyImmediate(GameObject::Find("City"));
    world.Advance(1, kFrame);
  }
};

void BM_GameFrame(benchmark::State& state) {
  GameWorld g(state.range(0) != 0);
  for (auto _ : state) g.world.Step(kFrame);
  state.SetLabel(state.range(0) ? "city" : "yard");
}
BENCHMARK(BM_GameFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The physics world's step alone in the same scene, with or without the city: what the city's
// static colliders cost the step.
void BM_PhysicsStep(benchmark::State& state) {
  GameWorld g(state.range(0) != 0);
  PhysicsWorld& physics = g.world.GetSystem<PhysicsWorld>();
  for (auto _ : state) physics.FixedStep(kFrame);
  state.SetLabel(state.range(0) ? "city" : "yard");
  state.counters["objects"] = static_cast<double>(physics.SimulationObjectCount());
  state.counters["colliders"] = static_cast<double>(physics.ColliderCount());
}
BENCHMARK(BM_PhysicsStep)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Rays at walking height from points round a centre, any heading, 100 m long: at the player spawn
// in the city, at the yard's middle without it.
std::vector<Ray> RaysAround(Vector3 centre) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> off(-40, 40), angle(0, 2 * Mathf::PI), pitch(-0.3f, 0.2f);
  std::vector<Ray> rays;
  for (int i = 0; i < 1000; ++i) {
    float a = angle(rng);
    Vector3 dir{std::sin(a), pitch(rng), std::cos(a)};
    rays.push_back({centre + Vector3{off(rng), 1.5f, off(rng)}, dir.Normalized()});
  }
  return rays;
}

void BM_Casts(benchmark::State& state) {
  const bool city = state.range(0) != 0, sphere = state.range(1) != 0;
  GameWorld g(city);
  const auto rays = RaysAround(city ? Vector3{-150, 0, -120} : g.yard);
  std::size_t hits = 0;
  for (auto _ : state) {
    for (const Ray& r : rays) {
      RaycastHit hit;
      hits += sphere ? Physics::SphereCast(r, 0.5f, hit, 100, Content::Masks::Shooting)
                     : Physics::Raycast(r, hit, 100, Content::Masks::Shooting);
    }
  }
  state.counters["hit %"] = 100.0 * static_cast<double>(hits) / static_cast<double>(rays.size() * state.iterations());
  state.SetItemsProcessed(static_cast<std::int64_t>(rays.size() * state.iterations()));
  state.SetLabel(std::string(sphere ? "sphere casts" : "rays") + (city ? " into the city" : " into the yard"));
}
BENCHMARK(BM_Casts)->Args({1, 0})->Args({0, 0})->Args({1, 1})->Args({0, 1})->Unit(benchmark::kMillisecond);

}  // namespace
