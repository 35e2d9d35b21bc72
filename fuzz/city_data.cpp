// Arbitrary text as city.json, then the layout and the scene built from it. The file is read or
// refused with one printable error that names it; a layout is refused past its budget in the same
// way; what is accepted lays out the same twice, holds only finite numbers, stays inside the budget
// and builds. The limits keep any such file to a few hundred megabytes (run with -rss_limit_mb).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "content/city/CityBuilder.h"
#include "content/city/CityData.h"
#include "content/city/CityLayout.h"
#include "content/settings/ProjectLayers.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace Content::City;

namespace {

// A refusal: one printable line that names the file.
void CheckRefusal(const CityDataError& e) {
  const std::string_view what = e.what();
  if (what.rfind("city.json: ", 0) != 0 || what.size() <= 11) std::abort();
  if (!std::all_of(what.begin(), what.end(), [](char c) { return c >= 0x20 && c < 0x7f; })) std::abort();
}

void Finite(float v) {
  if (!std::isfinite(v)) std::abort();
}
void Finite(Engine::Vector3 v) { Finite(v.x), Finite(v.y), Finite(v.z); }
void Finite(const Area& a) { Finite(a.minX), Finite(a.minZ), Finite(a.maxX), Finite(a.maxZ); }
void Finite(const PlacedBox& b) { Finite(b.center), Finite(b.size), Finite(b.heading), Finite(b.pitch); }

void CheckLayout(const Layout& l) {
  const std::size_t total = l.ground.size() + l.segments.size() + l.junctions.size() + l.crossings.size() +
                            l.bridgePieces.size() + l.solids.size() + l.buildings.size() + l.furniture.size() +
                            l.places.size();
  if (total > Limits::kLayoutObjects) std::abort();
  for (const auto& g : l.ground) Finite(g.area), Finite(g.top), Finite(g.bottom);
  for (const auto& c : l.crossings) Finite(c.area);
  for (const auto& b : l.bridgePieces) Finite(b.box);
  for (const auto& s : l.solids) Finite(s.box);
  for (const auto& b : l.buildings) Finite(b.footprint), Finite(b.height), Finite(b.heading);
  for (const auto& f : l.furniture) Finite(f.position), Finite(f.heading);
  for (const auto& p : l.places) Finite(p.position), Finite(p.heading);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    Engine::Log::SetConsole(false);
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CityData city;
  Layout layout;
  try {
    city = ParseCity(text);
    layout = MakeLayout(city);
  } catch (const CityDataError& e) {
    CheckRefusal(e);
    return 0;
  }
  CheckLayout(layout);
  if (MakeLayout(city).Hash() != layout.Hash()) std::abort();
  Engine::World world;
  Content::ApplyLayers(world);
  CityStats stats;
  BuildCity(city, layout, &stats);
  if (stats.buildings != static_cast<int>(layout.buildings.size())) std::abort();
  // One frame, as the game runs it: the colliders settle, and every component starts.
  world.Step(0.02f);
  return 0;
}
