// Arbitrary stored text read back through the profile store as every kind of value it keeps. A
// read with a default must never fail, and what it leaves in the store must read back the same.
#include "game/foundation/profile/BaseProfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/PreferenceStore.h"
#include "game/characters/stats/StatsList.h"

using Game::Character::Stats::StatsList;
using Game::GlobalComponent::Dictionary;
using Game::GlobalComponent::SolvaneSerializier;

namespace FuzzProfile {

struct Record {
  std::string Name;
  int Stars = 0;
  std::vector<float> Values;
  StatsList Stat = StatsList::none;
  Dictionary<std::string, int> Counts;
  SOLVANE_RECORD(Record, "Fuzz.Profile.Record", Name, Stars, Values, Stat, Counts);
};

}  // namespace FuzzProfile

namespace {

constexpr const char* kKey = "k";

std::unique_ptr<Engine::ScopedPrefs> prefs;

template <class T>
void Check(std::string_view text, const T& defaultValue) {
  Engine::Prefs::SetString(kKey, text);
  const T first = BaseProfile::ResolveValue(kKey, defaultValue);
  const T second = BaseProfile::ResolveValue(kKey, defaultValue);
  const std::string a = SolvaneSerializier::JSONSerialize(first);
  const std::string b = SolvaneSerializier::JSONSerialize(second);
  if (a != b) {
    std::fprintf(stderr, "a second read differs:\n%s\n%s\n", a.c_str(), b.c_str());
    std::abort();
  }
  // The readers without a default may refuse a value of another type, but only so.
  Engine::Prefs::SetString(kKey, text);
  try {
    (void)BaseProfile::ResolveValueWitoutDefault<T>(kKey);
    (void)BaseProfile::GetValue<T>(kKey);
  } catch (const BaseProfile::ConversionError&) {
  } catch (const BaseProfile::NullValueStoredExeption&) {}
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Log::SetMinimumLevel(Engine::LogLevel::Error);
  prefs = std::make_unique<Engine::ScopedPrefs>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Check(text, true);
  Check(text, 7);
  Check(text, std::int64_t{-5});
  Check(text, 1.5f);
  Check(text, 0.25);
  Check(text, StatsList::Stamina);
  Check(text, std::string("default"));
  Check(text, FuzzProfile::Record{"r", 1, {0.5f}, StatsList::Health, {{"a", 1}}});
  Check(text, std::make_shared<FuzzProfile::Record>());
  Check(text, Dictionary<std::string, bool>{{"quest", true}});
  return 0;
}
