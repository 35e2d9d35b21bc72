#pragma once
// The script the simulated ad networks follow: per format a cycle of load outcomes, the load delay,
// display failures, rewards, the countdown and the revenue. Read from vendor/ads.json in the data
// folder, else the defaults.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/vendor/AdTypes.h"

namespace Engine::Vendor {

struct FormatScript {
  // Each load takes the next entry, round and round: 0 fills, anything else fails with that code.
  std::vector<int> outcomes{0};
  float loadDelay = 1;   // real seconds
  int displayError = 0;  // 0 shows the ad; else showing fails with this code
  bool rewardGranted = true;
  float countdown = 5;  // real seconds before the close button
  double revenue = 0.001;
  std::string network = "Simulated Network";
};

struct AdScript {
  static constexpr const char* FileName = "vendor/ads.json";
  static constexpr float MaxSeconds = 3600;
  // Six formats with cycles of 1000 outcomes, one a line, stay well under it.
  static constexpr std::uint64_t MaxFileBytes = 1u << 20;

  // Every load fills and every ad is labelled "Test Ad".
  bool testMode = false;
  std::array<FormatScript, AdFormatCount> formats;

  FormatScript& For(AdFormat format) { return formats[static_cast<std::size_t>(format)]; }
  const FormatScript& For(AdFormat format) const { return formats[static_cast<std::size_t>(format)]; }

  static AdScript Defaults();
  // Nothing, and the reason, for text that is not a valid script.
  static std::optional<AdScript> Parse(std::string_view text, std::string& error);
  // The data folder's script; a missing file gives the defaults, one that cannot be read (not a
  // regular file, over MaxFileBytes) or is bad gives one error line and the defaults.
  static AdScript Load();
};

// The key of a format in the script.
std::string_view AdScriptKey(AdFormat format);

}  // namespace Engine::Vendor
