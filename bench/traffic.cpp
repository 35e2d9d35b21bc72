// Loading the baked lane map as the traffic manager does at start (parse, graph check, sector
// index): the demo city's whole map against a tenth of it, cut out of the same map, so that the
// cost per point shows whether loading grows with the map and nothing faster.
// A spawn attempt that finds no place (every point of the active sectors offered and refused) on
// the whole city's lane graph against a graph of the active sectors' points alone: the attempt
// scans the active sectors only, so the two should cost the same.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/city/traffic/TrafficManager.h"
#include "game/foundation/sectors/SectorManager.h"
#include "game/foundation/serialization/SolvaneSerializier.h"

using Game::GlobalComponent::SectorManager;
using Game::GlobalComponent::SolvaneSerializier;
using Game::Traffic::RoadPointList;
using Game::Traffic::TrafficManager;

namespace BenchTraffic {

std::string CityLaneMap() {
  auto text = TrafficManager::BakedMapText("SerializedMapForVehicle");
  return text ? *text : std::string();
}

// The westmost tenth of the city's points, with the links among them; points left without a
// link are dropped, so the cut is a map the game reads.
std::string TenthOf(const std::string& text) {
  RoadPointList points;
  Engine::World world;
  const auto* sectors = Engine::GameObject::Create("SectorManager")->AddComponent<SectorManager>();
  if (!TrafficManager::ReadMap("SerializedMapForVehicle", text, points, *sectors)) return {};
  std::vector<float> xs;
  for (const auto& p : points) xs.push_back(p->Point.x);
  std::sort(xs.begin(), xs.end());
  const float edge = xs[xs.size() / 10];
  std::unordered_set<const Game::Traffic::RoadPoint*> kept;
  for (const auto& p : points)
    if (p->Point.x <= edge) kept.insert(p.get());
  RoadPointList cut;
  for (const auto& p : points) {
    if (!kept.contains(p.get())) continue;
    std::erase_if(p->RoadLinks, [&](const auto& l) { return !kept.contains(l->Link.lock().get()); });
    if (!p->RoadLinks.empty()) cut.push_back(p);
  }
  return SolvaneSerializier::JSONSerialize(cut);
}

void Load(benchmark::State& state, const std::string& text) {
  Engine::Log::SetConsole(false);
  Engine::World world;
  Engine::GameObject::Create("SectorManager")->AddComponent<SectorManager>();
  auto* manager = Engine::GameObject::Create("TrafficManager")->AddComponent<TrafficManager>();
  manager->SerializedMapForVehicle = text;
  std::size_t points = 0;
  for (auto _ : state) {
    manager->listRoadPoints.clear();
    manager->sectorToRoadPoints.clear();
    manager->LoadGraphs();
    points = manager->listRoadPoints.size();
    if (points == 0) state.SkipWithError("the map was not read");
    benchmark::DoNotOptimize(manager->sectorToRoadPoints);
  }
  state.counters["points"] = static_cast<double>(points);
  state.counters["bytes"] = static_cast<double>(text.size());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * points));
}

void BM_LoadCityLaneMap(benchmark::State& state) { Load(state, CityLaneMap()); }
BENCHMARK(BM_LoadCityLaneMap)->Unit(benchmark::kMicrosecond);

void BM_LoadTenthOfCityLaneMap(benchmark::State& state) { Load(state, TenthOf(CityLaneMap())); }
BENCHMARK(BM_LoadTenthOfCityLaneMap)->Unit(benchmark::kMicrosecond);

// The viewer at the grid's centre (no camera: the sector manager's own place), so the active
// sectors are the nine round the middle of the city.
void SpawnAttempt(benchmark::State& state, bool activeOnly) {
  Engine::Log::SetConsole(false);
  Engine::World world;
  auto* sectors = Engine::GameObject::Create("SectorManager")->AddComponent<SectorManager>();
  auto* manager = Engine::GameObject::Create("TrafficManager")->AddComponent<TrafficManager>();
  manager->SerializedMapForVehicle = CityLaneMap();
  manager->LoadGraphs();
  Game::Traffic::SectorPoints graph = manager->sectorToRoadPoints;
  if (activeOnly) {
    const std::vector<int> active = sectors->GetAllActiveSectors();
    std::erase_if(
        graph, [&](const auto& entry) { return std::find(active.begin(), active.end(), entry.first) == active.end(); });
  }
  std::size_t offered = 0;
  const TrafficManager::SpawnAtPoint refuse = [&offered](const std::shared_ptr<Game::Traffic::RoadPoint>&) {
    ++offered;
    return 0;
  };
  for (auto _ : state) benchmark::DoNotOptimize(manager->SpawnTraffic(1, graph, refuse));
  if (offered == 0) state.SkipWithError("no point was offered");
  std::size_t points = 0;
  for (const auto& entry : graph) points += entry.second.size();
  state.counters["graph points"] = static_cast<double>(points);
  state.counters["offered per attempt"] =
      static_cast<double>(offered) / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void BM_SpawnAttemptCityGraph(benchmark::State& state) { SpawnAttempt(state, false); }
BENCHMARK(BM_SpawnAttemptCityGraph)->Unit(benchmark::kMicrosecond);

void BM_SpawnAttemptActiveSectorsGraph(benchmark::State& state) { SpawnAttempt(state, true); }
BENCHMARK(BM_SpawnAttemptActiveSectorsGraph)->Unit(benchmark::kMicrosecond);

}  // namespace BenchTraffic
