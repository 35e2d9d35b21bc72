/*
 * Reads the ad ids from JSON text, looking in the data folder first and in the built-in content
 * second. Load fetches the text and does the logging, while Parse checks each entry against one
 * table and reports through the error string. A file is taken whole or not at all, and the two
 * sources are never merged.
 */
#include "game/ads/AdsIds.h"

#include <array>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/TextResources.h"

namespace Game::Ads {
namespace {

using Field = std::pair<const char*, std::string AdsIds::*>;
// A new id needs a row here and a larger array size, or files that name it are refused.
const std::array<Field, 8> kFields{{
    {"sdkKey", &AdsIds::SDKKey},
    {"banner", &AdsIds::BannerAdUnitId},
    {"secondBanner", &AdsIds::SecondBannerAdUnitId},
    {"mrec", &AdsIds::MRECBannerAdUnitId},
    {"interstitial", &AdsIds::InterstitialAdUnitId},
    {"rewarded", &AdsIds::RewardedAdUnitId},
    {"appOpen", &AdsIds::AppOpenAdUnitId_MAX},
    {"mobileAdsBanner", &AdsIds::MobileAdsBannerAdUnitId},
}};

// Printable ASCII without spaces: what networks hand out as unit ids and keys.
bool Plain(const std::string& s) {
  // Bytes above 126 fail whether char is signed or not: 0xC3 is -61 or 195, and one of the two
  // tests catches either. Empty text passes.
  for (char c : s)
    if (c <= ' ' || c > '~') return false;
  return true;
}

}  // namespace

std::optional<AdsIds> AdsIds::Parse(std::string_view text, std::string& error) {
  const auto root = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    error = "it is not a JSON object";
    return std::nullopt;
  }
  AdsIds ids;
  for (const auto& [key, value] : root.items()) {
    const Field* field = nullptr;
    for (const auto& f : kFields)
      if (key == f.first) field = &f;
    if (!field) {
      error = "unknown entry \"" + Engine::NameForLog(key) + "\"";
      return std::nullopt;
    }
    // The type test comes first because reading a number or null as a string throws. A value of
    // 256 bytes passes, 257 does not.
    if (!value.is_string() || value.get<std::string>().size() > MaxLength || !Plain(value.get<std::string>())) {
      error = std::string("\"") + field->first + "\" must be text of at most 256 printable characters without spaces";
      return std::nullopt;
    }
    ids.*(field->second) = value.get<std::string>();
  }
  return ids;
}

AdsIds AdsIds::Load() {
  std::string error;
  if (auto text = Engine::DataFolder::ReadText(FileName, MaxFileBytes, &error)) {
    // Success ends the search, so an id left out of this file stays empty even if the content has
    // it.
    if (auto ids = Parse(*text, error)) return *ids;
    Engine::Log::Error("Ads: the data folder's {0} is not valid ({1}); the built-in ids are used", FileName, error);
  } else if (!error.empty()) {
    Engine::Log::Error("Ads: {0}; the built-in ids are used", error);
  }
  const std::string content = std::string("data/") + FileName;
  if (auto text = Engine::TextResources::Load(content, MaxFileBytes, &error)) {
    if (auto ids = Parse(*text, error)) return *ids;
    Engine::Log::Error("Ads: {0} is not valid ({1}); every ad format is off", content, error);
    return {};
  }
  if (!error.empty()) {
    Engine::Log::Error("Ads: {0}; every ad format is off", error);
    return {};
  }
  Engine::Log::Error("Ads: no {0}; every ad format is off", FileName);
  return {};
}

}  // namespace Game::Ads
