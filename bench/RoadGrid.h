#pragma once
// The road map the JSON benchmarks read and write: a side x side grid of points, each linked both
// ways to its neighbours, in the road records the serialization tests use.
#include <memory>
#include <vector>

#include "game/foundation/serialization/GeneralObject.h"
#include "tests/game/foundation/serialization/SerializationTypes.h"

namespace Bench {

using RoadMap = std::vector<std::shared_ptr<SerializationTests::RoadPoint>>;

inline RoadMap MakeGrid(int side) {
  RoadMap points;
  for (int i = 0; i < side * side; ++i) {
    auto p = std::make_shared<SerializationTests::RoadPoint>();
    p->Point = {static_cast<float>(i % side) * 37.25f, 0.125f * static_cast<float>(i % 7),
                static_cast<float>(i / side) * 41.5f};
    p->LineCount = 1 + i % 3;
    if (i % 5 == 0) p->SpeedLimit = 13.9f;
    points.push_back(p);
  }
  auto link = [&](int a, int b) {
    auto l = std::make_shared<SerializationTests::RoadLink>();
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

}  // namespace Bench
