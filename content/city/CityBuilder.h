#pragma once
// Turns the city layout into scene objects under one root, "City": ground on layer 8 with its
// navigation areas, bridges and quays, water volumes, buildings with their volumes, street
// furniture, trees, road segments, junctions, and a marker for every named place and zone. Render
// meshes are batched per sector, layer and material, so the static city costs few renderers, and the
// physics merges the static colliders per sector, so they cost its step few objects.
#include <cstdint>
#include <string>

#include "content/city/CityData.h"
#include "content/city/CityLayout.h"
#include "engine/core/World.h"

namespace Content::City {

struct CityStats {
  int buildings = 0;
  int roadSegments = 0;
  int junctions = 0;
  int crossings = 0;
  int places = 0;  // named places and kerbside series
  int zones = 0;
  int groundPieces = 0;
  int furniture = 0;
  int renderBatches = 0;
  int objects = 0;
  double seconds = 0;
  std::uint64_t layoutHash = 0;
};

// Builds the layout into the current scene and returns the root "City".
Engine::GameObject* BuildCity(const CityData& city, const Layout& layout, CityStats* stats = nullptr);

// Loads content/data/city/city.json, lays it out and builds it, logging the build time and counts
// at debug level. A bad file is logged as an error and leaves an empty "City".
Engine::GameObject* BuildCityFromFile(CityStats* stats = nullptr);

}  // namespace Content::City
