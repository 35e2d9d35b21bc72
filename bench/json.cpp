// The JSON wrapper on a baked-road-map-like graph of about 1 MB of text: a grid of points,
// each linked both ways to its neighbours, written depth first so that links carry the
// definitions of points not yet written and refer back by "$ref" to the others.
#include "game/foundation/serialization/SolvaneSerializier.h"
#include "tests/game/foundation/serialization/SerializationTypes.h"  // the road records the tests write and read

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace Game::GlobalComponent;

namespace BenchJson {

using SerializationTests::RoadLink;
using SerializationTests::RoadPoint;

using RoadMap = std::vector<std::shared_ptr<RoadPoint>>;

RoadMap MakeGrid(int side) {
  RoadMap points;
  for (int i = 0; i < side * side; ++i) {
    auto p = std::make_shared<RoadPoint>();
    p->Point = {static_cast<float>(i % side) * 37.25f, 0.125f * static_cast<float>(i % 7),
                static_cast<float>(i / side) * 41.5f};
    p->LineCount = 1 + i % 3;
    if (i % 5 == 0) p->SpeedLimit = 13.9f;
    points.push_back(p);
  }
  auto link = [&](int a, int b) {
    auto l = std::make_shared<RoadLink>();
    l->Link = points[b];
    l->SpacerLineWidth = (a + b) % 4 == 0 ? 0.0f : 0.3f;
    points[a]->RoadLinks.push_back(l);
  };
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int i = y * side + x;
      if (x + 1 < side) {
        link(i, i + 1);
        link(i + 1, i);
      }
      if (y + 1 < side) {
        link(i, i + side);
        link(i + side, i);
      }
    }
  }
  return points;
}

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
