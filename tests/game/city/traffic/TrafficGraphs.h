#pragma once
// Small road graphs made in code for the traffic tests, and a traffic manager in a world.
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "game/city/traffic/RoadPoint.h"
#include "game/city/traffic/TrafficManager.h"
#include "game/foundation/sectors/SectorManager.h"
#include "game/foundation/serialization/SolvaneSerializier.h"
#include "tests/support/TestWorld.h"

namespace TrafficTests {

using Game::Traffic::RoadLink;
using Game::Traffic::RoadPoint;
using Game::Traffic::RoadPointList;

struct Graph {
  RoadPointList points;

  std::shared_ptr<RoadPoint> Add(Engine::Vector3 at, int lineCount = 1) {
    auto p = std::make_shared<RoadPoint>();
    p->Point = at;
    p->LineCount = lineCount;
    points.push_back(p);
    return p;
  }
  static void Link(const std::shared_ptr<RoadPoint>& from, const std::shared_ptr<RoadPoint>& to, float width = 0) {
    auto l = std::make_shared<RoadLink>();
    l->Link = to;
    l->SpacerLineWidth = width;
    from->RoadLinks.push_back(l);
  }
  static void Both(const std::shared_ptr<RoadPoint>& a, const std::shared_ptr<RoadPoint>& b, float width = 0) {
    Link(a, b, width);
    Link(b, a, width);
  }
  std::string Text() const { return Game::GlobalComponent::SolvaneSerializier::JSONSerialize(points); }
};

inline std::shared_ptr<RoadPoint> TargetOf(const RoadPoint& p, std::size_t slot) {
  return p.RoadLinks.at(slot)->Link.lock();
}

// The sector manager of the current world, made with the game's settings (the demo city's grid of
// 10 x 10 sectors of 100 m centred on the origin) when there is none yet.
inline Game::GlobalComponent::SectorManager& CitySectors() {
  if (auto* existing = Game::GlobalComponent::SectorManager::Find()) return *existing;
  return *Engine::GameObject::Create("SectorManager")->AddComponent<Game::GlobalComponent::SectorManager>();
}

// A traffic manager and the sector manager on objects of their own; the world and its log capture
// outlive them.
struct ManagerFixture {
  Engine::Testing::TestWorld world;
  Game::GlobalComponent::SectorManager* sectors = &CitySectors();
  Game::Traffic::TrafficManager* manager =
      Engine::GameObject::Create("TrafficManager")->AddComponent<Game::Traffic::TrafficManager>();
};

}  // namespace TrafficTests
