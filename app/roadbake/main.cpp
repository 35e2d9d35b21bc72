// roadbake: bakes the city's lane and sidewalk graphs into the maps the traffic manager reads.
//   roadbake --city content/data/city/city.json --out content/data/traffic [--check]
// The maps are checked in; --check bakes again and compares byte for byte, writing nothing.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/roadbake/CityRoadGraphs.h"
#include "content/city/CityData.h"
#include "content/city/CityLayout.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/storage/DataFolder.h"
#include "game/city/traffic/RoadMapPreprocessor.h"
#include "game/city/traffic/TrafficManager.h"
#include "game/foundation/sectors/SectorManager.h"

namespace fs = std::filesystem;
using Game::GlobalComponent::SectorManager;
using Game::Traffic::RoadMapPreprocessor;
using Game::Traffic::TrafficManager;

namespace {

int Usage() {
  std::fprintf(stderr, "usage: roadbake --city FILE --out DIR [--check]\n");
  return 2;
}

// The map text of the nodes, refused when the game would refuse it on the city's sector grid.
std::string Bake(RoadBake::NodeSet& nodes, const char* mapName, const SectorManager& sectors) {
  // The array points into nodes, so the set must outlive the baking; its deque keeps each node's
  // address fixed.
  auto array = nodes.Array();
  RoadMapPreprocessor::CureNodes(array);
  std::string text = RoadMapPreprocessor().PrebuildRoadPoints(&array);
  Game::Traffic::RoadPointList check;
  // Only whether the text reads back counts; the points themselves are dropped on return.
  if (!TrafficManager::ReadMap(mapName, text, check, sectors))
    throw RoadBake::RoadGraphError(std::string(mapName) + ": the baked map does not read back");
  return text;
}

}  // namespace

// Works in two stages: both maps are baked in memory first, then each is compared with its file
// and written or reported. Returns 2 for a bad command line, 1 for a failed bake or write or,
// under --check, a differing map.
int main(int argc, char** argv) {
  std::string city, out;
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--check") {
      check = true;
      continue;
    }
    // Picks the string that the next argument fills; an unknown option gives null and ends in the
    // usage message, as does an option with no value after it.
    std::string* target = a == "--city" ? &city : a == "--out" ? &out : nullptr;
    if (!target || i + 1 >= argc) return Usage();
    *target = argv[++i];
  }
  if (city.empty() || out.empty()) return Usage();

  struct Map {
    const char* name;
    std::string text;
  };
  // The order matters: index 0 takes the lane graph and index 1 the sidewalk graph below.
  Map maps[] = {{"SerializedMapForVehicle", {}}, {"SerializedMapForPedestrian", {}}};
  try {
    const auto data = Content::City::LoadCity(fs::path(city));
    const auto layout = Content::City::MakeLayout(data);
    RoadBake::NodeSet lanes, sidewalks;
    RoadBake::BuildLaneNodes(data, layout, lanes);
    RoadBake::BuildSidewalkNodes(data, layout, sidewalks);
    // The world is here only to hold the sector manager, which gives Bake the city's grid; it has
    // to stay alive through both Bake calls.
    Engine::World world;
    auto* sectors = Engine::GameObject::Create("SectorManager")->AddComponent<SectorManager>();
    sectors->SectorSize = data.sectorSize;
    sectors->SectorLineCount = data.sectorsPerSide;
    maps[0].text = Bake(lanes, maps[0].name, *sectors);
    maps[1].text = Bake(sidewalks, maps[1].name, *sectors);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "roadbake: %s; nothing was baked\n", e.what());
    return 1;
  }

  int differing = 0;
  for (const Map& m : maps) {
    const fs::path file = fs::path(out) / (std::string(m.name) + ".json");
    std::string error;
    const auto current = Engine::ReadWholeFile(file, &error, TrafficManager::MaxMapBytes);
    // An unreadable file yields an empty optional, which never equals the text, so a missing map
    // counts as different. An equal one is left untouched, keeping its modification time.
    if (current == m.text) continue;
    if (check) {
      std::fprintf(stderr, "roadbake: %s is not what the city bakes to (%s); run roadbake without --check\n",
                   file.c_str(), current ? "it differs" : error.c_str());
      // Counting rather than returning lets one --check run report both maps.
      ++differing;
      continue;
    }
    std::error_code ec;
    fs::create_directories(out, ec);
    if (!Engine::WriteFileAtomically(file, m.text, &error)) {
      std::fprintf(stderr, "roadbake: cannot write %s: %s\n", file.c_str(), error.c_str());
      // Stops at the first failed write, so a failure on the second map leaves the first already
      // updated.
      return 1;
    }
    std::printf("roadbake: wrote %s (%zu bytes)\n", file.c_str(), m.text.size());
  }
  // Only --check raises this count; a plain run that rewrote maps goes on to return 0.
  if (differing) return 1;
  if (check) std::printf("roadbake: both maps are what the city bakes to\n");
  return 0;
}
