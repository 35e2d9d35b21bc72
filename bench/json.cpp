// The JSON wrapper on a baked-road-map-like graph of about 1 MB of text: a grid of points,
// each linked both ways to its neighbours, written depth first so that links carry the
// definitions of points not yet written and refer back by "$ref" to the others.
#include "bench/RoadGrid.h"
#include "game/foundation/serialization/SolvaneSerializier.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace Game::GlobalComponent;

namespace BenchJson {

using SerializationTests::RoadLink;
using SerializationTests::RoadPoint;

using Bench::MakeGrid;
using Bench::RoadMap;

constexpr int kSide = 55;  // 3025 points, about 1 MB of text

void BM_WriteRoadMap(benchmark::State& state) {
  const RoadMap map = MakeGrid(kSide);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = SolvaneSerializier::JSONSerialize(map);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteRoadMap)->Unit(benchmark::kMillisecond);

void BM_ReadRoadMap(benchmark::State& state) {
  const std::string text = SolvaneSerializier::JSONSerialize(MakeGrid(kSide));
  for (auto _ : state) {
    GeneralObject map = SolvaneSerializier::JSONDeserialize(text);
    if (!map.Is<RoadMap>()) state.SkipWithError("not read back as a road map");
    benchmark::DoNotOptimize(map);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadRoadMap)->Unit(benchmark::kMillisecond);

}  // namespace BenchJson
