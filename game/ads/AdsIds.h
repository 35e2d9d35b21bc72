#pragma once
// The ad unit ids and the mediation SDK key: read from ads/ids.json in the data folder, else from
// content/data/ads/ids.json (the simulation's ids). None of them is ever logged; an empty id
// switches its format off.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Game::Ads {

struct AdsIds {
  static constexpr const char* FileName = "ads/ids.json";
  static constexpr std::size_t MaxLength = 256;
  // Eight ids of at most MaxLength fit in a few kilobytes; a bigger file is no ids file.
  static constexpr std::uint64_t MaxFileBytes = 64 * 1024;

  std::string SDKKey;
  std::string BannerAdUnitId;
  std::string SecondBannerAdUnitId;
  std::string MRECBannerAdUnitId;
  std::string InterstitialAdUnitId;
  std::string RewardedAdUnitId;
  std::string AppOpenAdUnitId_MAX;
  // The second SDK's bottom banner.
  std::string MobileAdsBannerAdUnitId;

  // Nothing, and a reason that never quotes a value, for text that is not a valid ids file.
  static std::optional<AdsIds> Parse(std::string_view text, std::string& error);
  // The data folder's file, else the content's; a file that cannot be read (not a regular file,
  // over MaxFileBytes) or is not valid gives one error naming it, the reason and what is used
  // instead, and is passed over. With neither, every id is empty and so every format is off.
  static AdsIds Load();
};

}  // namespace Game::Ads
