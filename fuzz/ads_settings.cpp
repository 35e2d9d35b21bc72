// Arbitrary text as either ads settings file: the simulated networks' script (vendor/ads.json) and
// the ad unit ids (ads/ids.json). Either is read or refused with a reason; nothing else happens.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/vendor/AdScript.h"
#include "game/ads/AdsIds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Error);
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (auto script = Engine::Vendor::AdScript::Parse(text, error)) {
    for (const auto& f : script->formats) {
      if (f.outcomes.empty() || f.loadDelay < 0 || f.loadDelay > Engine::Vendor::AdScript::MaxSeconds ||
          f.countdown < 0 || f.countdown > Engine::Vendor::AdScript::MaxSeconds || !(f.revenue >= 0))
        std::abort();
    }
  } else if (error.empty()) {
    std::abort();
  }
  error.clear();
  if (auto ids = Game::Ads::AdsIds::Parse(text, error)) {
    for (const std::string* id : {&ids->SDKKey, &ids->BannerAdUnitId, &ids->InterstitialAdUnitId})
      if (id->size() > Game::Ads::AdsIds::MaxLength) std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  return 0;
}
