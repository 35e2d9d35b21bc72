/*
 * Turns primitive values to and from text for the profile store, and holds the store's array, key
 * and settings calls. The header's conversion templates call the parsers here, which report
 * failure by returning false; the template then calls ConversionFailed, which throws. Reads with a
 * default catch that exception and store the default, while GetValue lets it reach the caller.
 * Settings go through the same typed reads and writes, under keys and defaults from ProfileKeys.
 */
#include "game/foundation/profile/BaseProfile.h"
#include "game/foundation/profile/StoredRange.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "game/foundation/profile/ProfileKeys.h"
#include "game/foundation/profile/ProgressWipe.h"
#include "game/foundation/serialization/JsonText.h"

namespace profile_detail {
namespace {

// The cast matters because isspace is undefined for negative char values, which bytes above 127
// can be.
std::string_view Trim(std::string_view text) {
  auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Sizes are compared first because this form of std::equal has no end for b and would read past
  // a shorter one.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

template <class N>
bool ParseNumber(std::string_view text, N& out) {
  text = Trim(text);
  // from_chars takes a minus sign but no plus sign; one sign at most.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // Without this check "+-5" would lose its plus sign and read as -5.
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // The whole text must be used: "12x" stops at x and fails, as does a number too large for N.
  return ec == std::errc() && ptr == end;
}

}  // namespace

void ConversionFailed(const char* from, const char* to) {
  throw BaseProfile::ConversionError(fmt::format("BaseProfile: {0} does not convert to {1}", from, to));
}

bool ParseBool(std::string_view text, bool& out) {
  text = Trim(text);
  if (EqualsIgnoringCase(text, "true")) {
    out = true;
    return true;
  }
  if (EqualsIgnoringCase(text, "false")) {
    out = false;
    return true;
  }
  return false;
}

bool ParseWhole(std::string_view text, std::int64_t& out) { return ParseNumber(text, out); }

// Serves values above the signed range: 18446744073709551615 fails the signed overload, then
// parses here.
bool ParseWhole(std::string_view text, std::uint64_t& out) {
  if (!Trim(text).empty() && Trim(text).front() == '-') return false;
  return ParseNumber(text, out);
}

bool ParseReal(std::string_view text, double& out) {
  std::string_view t = Trim(text);
  if (EqualsIgnoringCase(t, "Infinity") || EqualsIgnoringCase(t, "+Infinity")) {
    out = std::numeric_limits<double>::infinity();
    return true;
  }
  if (EqualsIgnoringCase(t, "-Infinity")) {
    out = -std::numeric_limits<double>::infinity();
    return true;
  }
  if (EqualsIgnoringCase(t, "NaN")) {
    out = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  // Only digits, signs, points and exponents: from_chars would also take "inf" and hex forms.
  if (t.empty() || t.find_first_not_of("0123456789+-.eE") != std::string_view::npos) return false;
  // The filter lets malformed mixes such as "1.5.2" through; ParseNumber rejects them because
  // parsing stops at the second point.
  return ParseNumber(t, out);
}

namespace {
template <class F>
std::string FormatRealOf(F value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  std::string text = fmt::format("{}", value);
  // Infinity and NaN have already returned, so an e can only be the exponent mark: 1e+20 becomes
  // 1E+20.
  std::replace(text.begin(), text.end(), 'e', 'E');
  return text;
}
}  // namespace

std::string FormatReal(double value) { return FormatRealOf(value); }
// Kept apart from the double overload so that 0.1f gives "0.1" and not 0.10000000149011612.
std::string FormatReal(float value) { return FormatRealOf(value); }

}  // namespace profile_detail

void BaseProfile::ClearArray(Key key) {
  const int count = ResolveValue(key.With(LengthSuffix), 0);
  if (count == 0) return;
  // The cap bounds the loop when the stored count is damaged; a negative count deletes no elements
  // and is just reset to 0.
  for (int i = 0; i < std::min(count, MaxArrayLength); ++i) Engine::Prefs::DeleteKey(key.With(std::to_string(i)));
  // This store also saves, so the deletions above are written with it.
  StoreValue(0, key.With(LengthSuffix));
}

void BaseProfile::ClearValue(Key key) { Engine::Prefs::DeleteKey(key.View()); }

bool BaseProfile::HasKey(Key key) { return Engine::Prefs::HasKey(key.View()); }

void BaseProfile::ClearProfile() { Engine::Prefs::DeleteAll(); }

void BaseProfile::ClearBaseProfileWithoutSystemSettings() { ProgressWipe::Run(); }

float BaseProfile::SoundVolume() {
  return static_cast<float>(ResolveValueInRange(ProfileKeys::SoundVolume, ProfileKeys::SoundVolumeDefault, 0.0, 1.0));
}

void BaseProfile::SetSoundVolume(float volume) { StoreValue(static_cast<double>(volume), ProfileKeys::SoundVolume); }

float BaseProfile::MusicVolume() {
  return ResolveValueInRange(ProfileKeys::MusicVolume, ProfileKeys::MusicVolumeDefault, 0.0f, 1.0f);
}

void BaseProfile::SetMusicVolume(float volume) { StoreValue(volume, ProfileKeys::MusicVolume); }

bool BaseProfile::SkipTraining() { return ResolveValue(ProfileKeys::SkipTraining, ProfileKeys::SkipTrainingDefault); }

void BaseProfile::SetSkipTraining(bool skip) { StoreValue(skip, ProfileKeys::SkipTraining); }
