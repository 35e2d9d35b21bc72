#pragma once
// What the navigation bake takes in and how finely: the layers, the agent's size and reach, the
// voxel and tile sizes, and the project's areas. Read from content/data/navigation/bake.json.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Layers.h"

namespace Engine {

struct NavMeshAreaSetting {
  std::string name;
  float cost = 1;
};

struct NavMeshBakeSettings {
  LayerMask layers = LayerMask::Of(0);
  float agentRadius = 0.4f;
  float agentHeight = 1.8f;
  float agentClimb = 0.4f;
  float agentSlope = 45;  // degrees
  float cellSize = 0.3f;
  float cellHeight = 0.2f;
  int tileSize = 64;  // cells along a tile's side
  // The project's areas, numbered from 3 after "Walkable", "Not Walkable" and "Jump".
  std::vector<NavMeshAreaSetting> areas;

  // The settings in the JSON text; nothing (and an error naming the fault) when it does not parse or
  // a value is out of range.
  static std::optional<NavMeshBakeSettings> Parse(std::string_view json, std::string* error = nullptr);
  // A settings file is a few hundred bytes; this is far beyond any.
  static constexpr std::uint64_t MaxFileBytes = 64 * 1024;
  // content/data/navigation/bake.json, or the defaults when it is missing or bad (a warning), or
  // cannot be read (an error naming the file and the reason).
  static NavMeshBakeSettings LoadDefault();
};

}  // namespace Engine
