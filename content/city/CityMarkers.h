#pragma once
// What the city builder leaves on its objects for later systems to find: the marker of a named
// place, zone, road segment, junction or light head.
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

}  // namespace Content::City
