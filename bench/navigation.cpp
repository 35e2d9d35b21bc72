// Navigation costs in a city-like scene of about 1 km² (800 x 1 000 m): 2 000 box buildings on
// 20 m blocks with 8 m streets, on one ground slab. The bake against a load of its cache, paths of
// 100 to 300 m, nearest-point queries, a crowd step of 50 agents and one carving obstacle.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <vector>

#include "bench/BlockCity.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/Collider.h"

using namespace Engine;

namespace {

void BuildCity(Scene&) {
  // The seed is fixed, so the benchmarks here draw from the same random sequence and build the
  // same city.
  std::mt19937 rng(7);
  Bench::BuildBlockCity(rng, {800, 1, 1000});
}

// A street corner: the crossing of the 8 m streets between blocks.
Vector3 Corner(int i, int j) { return {static_cast<float>(i) * 20, 0, static_cast<float>(j) * 20}; }

// The city loaded once per benchmark, with its cache in a folder of its own.
struct City {
  // Member order matters. The log capture comes before the world, so it is there while the world
  // is built and is destroyed after it. The world comes before nav, whose reference is taken from
  // it in the constructor's initializer list.
  LogCapture quiet{LogLevel::Error};
  std::filesystem::path folder;
  World world;
  NavigationSystem& nav;
  City()
      : folder(std::filesystem::temp_directory_path() / "vantage-bench-navmesh"),
        nav(world.GetSystem<NavigationSystem>()) {
    // Clears what an interrupted run may have left, so that no old cache is there when the scene
    // loads.
    std::filesystem::remove_all(folder);
    NavigationSystem::SetCacheFolder(folder);
    world.RegisterScene("City", 0, BuildCity);
    SceneManager::LoadScene("City");
    world.Step(1.0f / 60);
  }
  ~City() {
    // The folder is set through a static call and would outlast this City, so it is reset before
    // the files go. The destructor's body runs while the world still exists.
    NavigationSystem::SetCacheFolder({});
    std::filesystem::remove_all(folder);
  }
};

void BM_BakeCity(benchmark::State& state) {
  City city;
  for (auto _ : state) {
    state.PauseTiming();
    // With the cache file gone, each timed bake has to build the mesh; the deletion itself is not
    // timed. The fromCache counter below tells how the last bake got its result.
    std::filesystem::remove(city.nav.CacheFile());
    state.ResumeTiming();
    benchmark::DoNotOptimize(city.nav.Bake());
  }
  state.counters["tiles"] = city.nav.TileCount();
  state.counters["polygons"] = city.nav.PolygonCount();
  state.counters["fromCache"] = city.nav.LoadedFromCache();
}
BENCHMARK(BM_BakeCity)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadCityCache(benchmark::State& state) {
  City city;
  // Unlike in BM_BakeCity, the cache file stays between passes, so a bake can load it. file_size
  // below throws if there is no such file.
  for (auto _ : state) benchmark::DoNotOptimize(city.nav.Bake());
  state.counters["fromCache"] = city.nav.LoadedFromCache();
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(city.nav.CacheFile()));
}
BENCHMARK(BM_LoadCityCache)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PathsOf100To300Metres(benchmark::State& state) {
  City city;
  std::mt19937 rng(3);
  // Both ends are included: 0 to 40 and 0 to 50 blocks of 20 m give corners from 0 to 800 m and
  // from 0 to 1 000 m.
  std::uniform_int_distribution<int> ci(0, 40), cj(0, 50);
  std::vector<std::pair<Vector3, Vector3>> pairs;
  // Draws until 256 pairs fit. Corners 3 and 4 blocks apart are 60 m and 80 m off, so 100 m in a
  // straight line, and are kept; 4 blocks along one street are 80 m and are drawn again.
  while (pairs.size() < 256) {
    Vector3 a = Corner(ci(rng), cj(rng)), b = Corner(ci(rng), cj(rng));
    float d = Vector3::Distance(a, b);
    if (d >= 100 && d <= 300) pairs.emplace_back(a, b);
  }
  NavMeshPath path;
  std::size_t i = 0, complete = 0;
  for (auto _ : state) {
    // Past the last pair it starts over: pass 256 takes pair 0 again.
    const auto& [a, b] = pairs[i++ % pairs.size()];
    NavMesh::CalculatePath(a, b, NavMesh::AllAreas, path);
    complete += path.status() == NavMeshPathStatus::PathComplete;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.counters["complete"] = static_cast<double>(complete) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PathsOf100To300Metres)->Unit(benchmark::kMicrosecond);

void BM_Thousand_SamplePosition(benchmark::State& state) {
  City city;
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> x(0, 800), z(0, 1000), y(0, 3);
  std::vector<Vector3> points;
  for (int i = 0; i < 1000; ++i) points.push_back({x(rng), y(rng), z(rng)});
  int found = 0;
  for (auto _ : state) {
    // Reset in each pass, so the counter is the hits of the last pass out of 1 000, not a sum over
    // passes.
    found = 0;
    NavMeshHit hit;
    for (Vector3 p : points) found += NavMesh::SamplePosition(p, hit, 5, NavMesh::AllAreas);
  }
  state.counters["found"] = found;
}
BENCHMARK(BM_Thousand_SamplePosition)->Unit(benchmark::kMicrosecond);

void BM_CrowdStepOf50Agents(benchmark::State& state) {
  City city;
  std::mt19937 rng(9);
  std::uniform_int_distribution<int> ci(5, 15), cj(5, 15);
  std::vector<NavMeshAgent*> agents;
  for (int k = 0; k < 50; ++k) {
    GameObject* go = GameObject::Create("Agent");
    // Agents may draw the same corner, so they are shifted 0 to 4 m along x: agent 7 stands 2 m
    // from its corner.
    go->transform()->SetPosition(Corner(ci(rng), cj(rng)) + Vector3{static_cast<float>(k % 5), 0, 0});
    agents.push_back(go->AddComponent<NavMeshAgent>());
  }
  city.world.Step(1.0f / 60);
  for (NavMeshAgent* a : agents) a->SetDestination(Corner(ci(rng), cj(rng)));
  for (auto _ : state) {
    // Keep them walking: one that arrived gets a new corner (outside the timing).
    state.PauseTiming();
    for (NavMeshAgent* a : agents)
      if (a->remainingDistance() < 1) a->SetDestination(Corner(ci(rng), cj(rng)));
    state.ResumeTiming();
    // Only the navigation system's own work is timed, not a whole world step.
    city.nav.Animate();
  }
  // Shows that the crowd was really moving: agents faster than 0.1 after the last pass.
  int walking = 0;
  for (NavMeshAgent* a : agents) walking += a->velocity().Magnitude() > 0.1f;
  state.counters["walking"] = walking;
}
BENCHMARK(BM_CrowdStepOf50Agents)->Unit(benchmark::kMicrosecond);

void BM_OneCarvingObstacleAdded(benchmark::State& state) {
  City city;
  GameObject* go = GameObject::Create("Parked");
  // The height 0.8 is half of the obstacle's 1.6, so a box centred there stands on the ground.
  go->transform()->SetPosition({204, 0.8f, 300});
  auto* o = go->AddComponent<NavMeshObstacle>();
  o->size = {2, 1.6f, 4.5f};
  o->carveOnlyStationary = false;
  for (auto _ : state) {
    o->carving = true;
    city.nav.FinishCarving();
    state.PauseTiming();
    // The hole is undone outside the timing, and that work is finished here so that none of it
    // falls into the next timed pass.
    o->carving = false;
    city.nav.FinishCarving();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OneCarvingObstacleAdded)->Unit(benchmark::kMicrosecond);

}  // namespace
