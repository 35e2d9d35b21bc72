/*
 * Looks up a marker's setting by key and strips one pair of outer quotes, leaving escapes inside
 * the text untouched.
 */
#include "content/city/CityMarkers.h"

namespace Content::City {

std::string CityMarker::Setting(const std::string& key, const std::string& fallback) const {
  auto it = settings.find(key);
  if (it == settings.end()) return fallback;
  const std::string& v = it->second;
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
  return v;
}

}  // namespace Content::City
