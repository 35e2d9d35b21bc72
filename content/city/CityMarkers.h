#pragma once
// What the city builder leaves on its objects for later systems to find: the marker of a named
// place or zone, and the navigation area of a surface.
#include <map>
#include <string>

#include "engine/core/World.h"

namespace Content::City {

// A named place, zone or road feature: the class that will take it, and its settings from the
// city file (values as JSON texts, so any kind of value survives).
class CityMarker : public Engine::Component {
 public:
  std::string kind;
  std::map<std::string, std::string> settings;
  bool zone = false;
  int sector = -1;

  // The setting as text, without the quotes of a JSON string; the fallback when missing.
  std::string Setting(const std::string& key, const std::string& fallback = {}) const;
};

// Stand-in for the navigation module's NavMeshModifier until it lands: records the area a
// surface bakes as, whether it stays out of the bake, and whether a trigger is baked too.
class NavArea : public Engine::Component {
 public:
  std::string area = "Walkable";
  bool ignore = false;
  bool includeTrigger = false;
};

}  // namespace Content::City
