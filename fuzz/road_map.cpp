// Arbitrary text as either baked road map, then every query a car or pedestrian makes from every
// point. A map is read whole or refused with one error that names it, leaving its graph empty;
// from a map that is read, the next route always leads along a link of the point reached, with a
// lane of the new segment, and every lane end is finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/city/traffic/TrafficManager.h"
#include "game/foundation/sectors/SectorManager.h"

using Game::Traffic::RoadPoint;
using Game::Traffic::RoadPointList;
using Game::Traffic::TrafficManager;

namespace {

void Finite(Engine::Vector3 v) {
  if (!v.IsFinite()) std::abort();
}

void Walk(const TrafficManager& manager, const RoadPointList& points, bool sidewalk) {
  for (const auto& p : points) {
    for (const auto& link : p->RoadLinks) {
      auto to = link->Link.lock();
      if (!to) std::abort();
      for (int line = 1; line <= p->LineCount; ++line) {
        Engine::Vector3 start, end;
        if (sidewalk)
          manager.CalcTargetSidewalkPoint(*p, *to, line, start, end);
        else
          manager.CalcTargetPoint(*p, *to, line, start, end);
        Finite(start), Finite(end);
      }
      std::shared_ptr<RoadPoint> from = p;
      const auto reached = to;
      int line = p->LineCount;
      TrafficManager::GetNextRoute(from, to, line);
      if (from != reached || !reached->FirstLinkTo(*to) || line < 1 || line > to->LineCount) std::abort();
    }
    if (p->RoadLinks.empty() || !TrafficManager::BestDestinationPoint(*p)) std::abort();
    if (sidewalk && !manager.FindClosestPedestrianPoint(p->Point)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    Engine::Log::SetConsole(false);
    return true;
  }();
  (void)quiet;
  Engine::World world;
  const std::string text(reinterpret_cast<const char*>(data), size);
  int errors = 0;
  std::string lastError;
  const int sink = Engine::Log::AddSink([&](const Engine::LogEntry& e) {
    if (e.level == Engine::LogLevel::Error) ++errors, lastError = e.text;
  });
  Engine::GameObject::Create("SectorManager")->AddComponent<Game::GlobalComponent::SectorManager>();
  auto* manager = Engine::GameObject::Create("TrafficManager")->AddComponent<TrafficManager>();
  manager->SerializedMapForVehicle = text;
  manager->SerializedMapForPedestrian = text;
  manager->LoadGraphs();
  Engine::Log::RemoveSink(sink);
  // Both maps are the same text: both read, or both refused with an error each.
  const bool read = !manager->listRoadPoints.empty() || errors == 0;
  if (read) {
    if (errors != 0 || manager->listRoadPoints.size() != manager->listPointsSidewalk.size()) std::abort();
  } else {
    if (errors != 2 || !manager->listPointsSidewalk.empty() || !manager->sectorToRoadPoints.empty()) std::abort();
    if (lastError.rfind("SerializedMapForPedestrian: ", 0) != 0) std::abort();
  }
  Walk(*manager, manager->listRoadPoints, false);
  Walk(*manager, manager->listPointsSidewalk, true);
  return 0;
}
