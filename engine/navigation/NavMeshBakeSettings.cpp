/*
 * Turns the bake's JSON text into a settings object. Parse starts from a default-built object and
 * overwrites what the text names, so a partial file is valid, and the first fault abandons the
 * result rather than returning half of it. LoadDefault fetches the text, passes it to Parse and
 * answers a failure of either step with a log line and the defaults, so its caller always gets
 * settings to bake with.
 */
#include "engine/navigation/NavMeshBakeSettings.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/storage/TextResources.h"

namespace Engine {

namespace {

constexpr const char* kFile = "data/navigation/bake.json";

// An absent key counts as success and leaves out alone, which is how the defaults survive. out is
// written after the checks have passed, so a refused value never reaches the settings.
bool ReadFloat(const nlohmann::json& j, const char* key, float& out, float lo, float hi, std::string& error) {
  if (!j.contains(key)) return true;
  if (!j[key].is_number()) {
    error = std::string(key) + " is not a number";
    return false;
  }
  // Checked as a double: a value beyond the float range has no float to be.
  const double v = j[key].get<double>();
  if (!std::isfinite(v) || v < lo || v > hi) {
    error = fmt::format("{0} {1} is outside {2}..{3}", key, v, lo, hi);
    return false;
  }
  out = static_cast<float>(v);
  return true;
}

}  // namespace

std::optional<NavMeshBakeSettings> NavMeshBakeSettings::Parse(std::string_view text, std::string* errorOut) {
  std::string error;
  auto fail = [&](std::string why) -> std::optional<NavMeshBakeSettings> {
    if (errorOut) *errorOut = std::move(why);
    return std::nullopt;
  };
  // With exceptions switched off, malformed text comes back as a discarded value, which the next
  // line turns into an ordinary failure.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
  NavMeshBakeSettings s;
  if (j.contains("layers")) {
    if (!j["layers"].is_array()) return fail("layers is not a list");
    // A list replaces the default layer instead of adding to it, so an empty list leaves no layer
    // at all.
    s.layers = LayerMask::Nothing();
    for (const auto& name : j["layers"]) {
      int layer = name.is_string() ? Layers::NameToLayer(name.get<std::string>()) : -1;
      if (layer < 0)
        return fail("unknown layer \"" + (name.is_string() ? NameForLog(name.get<std::string>()) : "?") + "\"");
      s.layers = s.layers | LayerMask::Of(layer);
    }
  }
  // By reference: a copy of a deeply nested value would recurse as deep.
  static const nlohmann::json kNoAgent = nlohmann::json::object();
  const nlohmann::json& agent = j.contains("agent") ? j["agent"] : kNoAgent;
  if (!agent.is_object()) return fail("agent is not an object");
  // The chain stops at the first failing read, so error describes that value.
  if (!ReadFloat(agent, "radius", s.agentRadius, 0.05f, 10, error) ||
      !ReadFloat(agent, "height", s.agentHeight, 0.1f, 20, error) ||
      !ReadFloat(agent, "climb", s.agentClimb, 0, 10, error) ||
      !ReadFloat(agent, "slope", s.agentSlope, 0, 89, error) ||
      !ReadFloat(j, "cellSize", s.cellSize, 0.05f, 2, error) ||
      !ReadFloat(j, "cellHeight", s.cellHeight, 0.02f, 2, error))
    return fail(error);
  if (j.contains("tileSize")) {
    if (!j["tileSize"].is_number_integer()) return fail("tileSize is not a whole number");
    // Compared before narrowing, so 2^32 + 64 is not taken for 64. A layer's side is one byte,
    // borders included.
    const std::uint64_t size = j["tileSize"].is_number_unsigned() ? j["tileSize"].get<std::uint64_t>() : 0;
    // A negative number became 0 above, so -64 fails here like any size under 16.
    if (size < 16 || size > 200) return fail("tileSize is outside 16..200");
    s.tileSize = static_cast<int>(size);
  }
  if (j.contains("areas")) {
    if (!j["areas"].is_array()) return fail("areas is not a list");
    // Three built-in areas and 29 of the project's fill the 32 cost slots of NavigationSystem.
    for (const auto& a : j["areas"]) {
      // Counted first, so the check for names listed twice stays short.
      if (s.areas.size() == 29) return fail("more than 29 areas");
      if (!a.is_object() || !a.contains("name") || !a["name"].is_string()) return fail("an area has no name");
      NavMeshAreaSetting area;
      area.name = a["name"].get<std::string>();
      if (area.name.empty() || area.name == "Walkable" || area.name == "Not Walkable" || area.name == "Jump")
        return fail("area name \"" + NameForLog(area.name) + "\" is empty or built in");
      for (const auto& other : s.areas)
        if (other.name == area.name) return fail("area \"" + NameForLog(area.name) + "\" is listed twice");
      if (!ReadFloat(a, "cost", area.cost, 1, 1e6f, error)) return fail(error);
      s.areas.push_back(std::move(area));
    }
  }
  // The same sum as tileSize plus twice LayerBorder in Bake.cpp; change both together. With the
  // defaults, 0.4 / 0.3 rounds up to 2, giving 4 + 6 + 64 = 74 cells.
  if (2 * std::ceil(s.agentRadius / s.cellSize) + 6 + static_cast<float>(s.tileSize) > 255)
    return fail("tileSize and agent radius make a layer wider than 255 cells");
  return s;
}

NavMeshBakeSettings NavMeshBakeSettings::LoadDefault() {
  std::string error;
  auto text = TextResources::Load(kFile, MaxFileBytes, &error);
  if (!text) {
    // An empty error with no text means that the file is absent; a filled one, that it could not
    // be read.
    if (!error.empty())
      Log::Error("navmesh: {0}; baking with the default settings", error);
    else
      Log::Warning("navmesh: {0} is missing; baking with the default settings", kFile);
    return {};
  }
  auto s = Parse(*text, &error);
  if (!s) {
    Log::Warning("navmesh: {0}: {1}; baking with the default settings", kFile, error);
    return {};
  }
  return *s;
}

}  // namespace Engine
