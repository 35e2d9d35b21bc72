/*
 * Reads the JSON script of the simulated networks and checks it strictly. Load fetches the text
 * and hands it to Parse, which starts from Defaults and lets ReadFormat overwrite the fields that
 * each format's entry names. The first unknown key or bad value rejects the whole script with a
 * reason, so a script is never half applied. Load logs that reason and falls back to Defaults, so
 * its callers get a usable script either way.
 */
#include "engine/vendor/AdScript.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"

namespace Engine::Vendor {
namespace {

using Json = nlohmann::json;

// The limits are also written out as text in ReadFormat's messages, as is MaxSeconds; change them
// together.
constexpr std::size_t kMaxOutcomes = 1000;
constexpr std::size_t kMaxNetworkName = 64;
constexpr double kMaxRevenue = 1000;

// Used for the unknown-field message alone, which adds "network" itself. A new field also needs
// its own branch in ReadFormat.
const std::array<const char*, 6> kFieldNames{"outcomes", "loadDelay", "displayError", "reward", "countdown", "revenue"};

// The network's name is shown on the ad and written to the log: printable ASCII, spaces allowed.
bool PrintableName(const std::string& name) {
  // The length is in bytes. Bytes of non-ASCII UTF-8 characters fall outside the range below,
  // whether char is signed or not.
  if (name.empty() || name.size() > kMaxNetworkName) return false;
  for (char c : name)
    if (c < ' ' || c > '~') return false;
  return true;
}

// Leaves out untouched when it refuses the value.
bool ReadSeconds(const Json& value, float& out) {
  if (!value.is_number()) return false;
  const double s = value.get<double>();
  // The finite check is needed because NaN would pass both comparisons.
  if (!std::isfinite(s) || s < 0 || s > AdScript::MaxSeconds) return false;
  out = static_cast<float>(s);
  return true;
}

// Accepts whole JSON numbers that fit an int: 7 and -7 pass, 7.0 and 3000000000 do not.
bool ReadCode(const Json& value, int& out) {
  if (!value.is_number_integer()) return false;
  // Non-negative numbers are parsed as unsigned, and are compared as such so that one above the
  // signed 64-bit range cannot wrap into a valid code.
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(u);
    return true;
  }
  const auto v = value.get<std::int64_t>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(v);
  return true;
}

// Returns the reason for a refusal, or nothing on success. Fields are written as they are read, so
// after a refusal out may be partly changed; Parse then throws the script away.
std::optional<std::string> ReadFormat(const Json& in, FormatScript& out) {
  if (!in.is_object()) return "must be an object";
  for (const auto& [key, value] : in.items()) {
    if (key == "outcomes") {
      if (!value.is_array() || value.empty() || value.size() > kMaxOutcomes)
        return "\"outcomes\" must be a list of 1 to 1000 entries";
      // The list starts with the default fill, which has to go or it would come before the
      // script's own entries.
      out.outcomes.clear();
      for (const auto& o : value) {
        int code = 0;
        // The list ["fill", 7, "fill"] becomes 0, 7, 0. A numeric 0 is refused, since 0 is how a
        // fill is stored.
        if (o.is_string() && o.get<std::string>() == "fill")
          code = 0;
        else if (!ReadCode(o, code) || code == 0)
          return "each outcome is \"fill\" or a non-zero error code";
        out.outcomes.push_back(code);
      }
    } else if (key == "loadDelay") {
      if (!ReadSeconds(value, out.loadDelay)) return "\"loadDelay\" must be 0 to 3600 seconds";
    } else if (key == "countdown") {
      if (!ReadSeconds(value, out.countdown)) return "\"countdown\" must be 0 to 3600 seconds";
    } else if (key == "displayError") {
      if (!ReadCode(value, out.displayError)) return "\"displayError\" must be 0 or an error code";
    } else if (key == "reward") {
      // A value of another JSON type compares unequal to both strings and ends in the error.
      if (value == "granted")
        out.rewardGranted = true;
      else if (value == "skipped")
        out.rewardGranted = false;
      else
        return "\"reward\" must be \"granted\" or \"skipped\"";
    } else if (key == "revenue") {
      // The type is tested first because get<double> throws on a value that is not a number.
      if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0 ||
          value.get<double>() > kMaxRevenue)
        return "\"revenue\" must be 0 to 1000";
      out.revenue = value.get<double>();
    } else if (key == "network") {
      if (!value.is_string() || !PrintableName(value.get<std::string>()))
        return "\"network\" must be a name of 1 to 64 printable characters";
      out.network = value.get<std::string>();
    } else {
      std::string known;
      for (const char* n : kFieldNames) known += std::string(" ") + n;
      return "unknown field \"" + NameForLog(key) + "\" (known:" + known + " network)";
    }
  }
  return std::nullopt;
}

}  // namespace

// Parse matches entries against these strings, so each format needs one of its own.
std::string_view AdScriptKey(AdFormat format) {
  switch (format) {
    case AdFormat::Banner:
      return "banner";
    case AdFormat::MRec:
      return "mrec";
    case AdFormat::Interstitial:
      return "interstitial";
    case AdFormat::Rewarded:
      return "rewarded";
    case AdFormat::AppOpen:
      return "appOpen";
    case AdFormat::MobileAdsBanner:
      return "mobileAdsBanner";
  }
  return "?";
}

// What is not set here keeps the initial value in FormatScript: an interstitial loads in 1 second
// and counts down from 5.
AdScript AdScript::Defaults() {
  AdScript s;
  for (AdFormat f : {AdFormat::Banner, AdFormat::MRec, AdFormat::MobileAdsBanner}) {
    s.For(f).loadDelay = 0.5f;
    s.For(f).revenue = 0.0002;
  }
  s.For(AdFormat::Interstitial).revenue = 0.01;
  s.For(AdFormat::Rewarded).revenue = 0.02;
  s.For(AdFormat::AppOpen).countdown = 3;
  s.For(AdFormat::AppOpen).revenue = 0.005;
  return s;
}

std::optional<AdScript> AdScript::Parse(std::string_view text, std::string& error) {
  // With the last argument false, bad JSON gives a discarded value instead of an exception.
  const Json root = Json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded()) {
    error = "not valid JSON";
    return std::nullopt;
  }
  if (!root.is_object()) {
    error = "the script must be a JSON object";
    return std::nullopt;
  }
  // Entries change the defaults field by field: {"rewarded": {"countdown": 10}} keeps the revenue
  // of 0.02.
  AdScript script = Defaults();
  for (const auto& [key, value] : root.items()) {
    if (key == "testMode") {
      if (!value.is_boolean()) {
        error = "\"testMode\" must be true or false";
        return std::nullopt;
      }
      script.testMode = value.get<bool>();
      continue;
    }
    bool known = false;
    // Counts on the AdFormat values running from 0 to AdFormatCount - 1, as the formats array
    // does.
    for (int i = 0; i < AdFormatCount; ++i) {
      const auto format = static_cast<AdFormat>(i);
      if (key != AdScriptKey(format)) continue;
      known = true;
      if (auto why = ReadFormat(value, script.For(format))) {
        error = "\"" + key + "\": " + *why;
        return std::nullopt;
      }
    }
    if (!known) {
      error = "unknown entry \"" + NameForLog(key) +
              "\" (known: testMode banner mrec interstitial rewarded appOpen mobileAdsBanner)";
      return std::nullopt;
    }
  }
  return script;
}

AdScript AdScript::Load() {
  const std::filesystem::path file = DataFolder::Resolve(FileName);
  std::string error;
  // With an empty path nothing is read and error stays empty, so the defaults apply without a log
  // line.
  auto text = file.empty() ? std::nullopt : ReadWholeFile(file, &error, MaxFileBytes);
  if (!text) {
    if (!error.empty()) Log::Error("Ad simulation: {0} cannot be read ({1}); the default script runs", FileName, error);
    return Defaults();
  }
  if (auto script = Parse(*text, error)) {
    Log::Info("Ad simulation: script {0} read", FileName);
    return *script;
  }
  Log::Error("Ad simulation: {0} is not a valid script ({1}); the default script runs", FileName, error);
  return Defaults();
}

}  // namespace Engine::Vendor
