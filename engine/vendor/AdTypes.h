#pragma once
// What the simulated ad SDKs hand their callers: formats, ad and error records, positions and the
// callbacks of one format.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Event.h"

namespace Engine::Vendor {

// Formats of the mediation SDK, and the second SDK's banner view.
enum class AdFormat : std::uint8_t { Banner, MRec, Interstitial, Rewarded, AppOpen, MobileAdsBanner };
inline constexpr int AdFormatCount = 6;

// The SDK's own format names, as its ad records carry them.
std::string_view AdFormatName(AdFormat format);
// How the overlay titles a format.
std::string_view AdFormatTitle(AdFormat format);
bool IsFullScreen(AdFormat format);

enum class AdViewPosition : std::uint8_t {
  TopLeft,
  TopCenter,
  TopRight,
  Centered,
  CenterLeft,
  CenterRight,
  BottomLeft,
  BottomCenter,
  BottomRight
};

// One ad as the SDK reports it: where it came from and what it earned (in dollars).
struct AdInfo {
  std::string adUnitIdentifier;
  std::string adFormat;
  std::string networkName;
  std::string placement;
  double revenue = 0;
};

struct ErrorInfo {
  int code = 0;
  std::string message;
};

struct Reward {
  std::string label = "coins";
  int amount = 1;
};

// Error codes the SDK itself raises (the script chooses the load errors).
namespace ErrorCode {
inline constexpr int NoFill = 204;
inline constexpr int AdNotReady = -24;
inline constexpr int FullScreenAlreadyShowing = -23;
inline constexpr int InvalidAdUnit = -5603;
}  // namespace ErrorCode

// The callbacks of one mediation format, each with the ad unit id first. Raised on the main
// thread at the start of a frame, never inside the call that caused them.
struct AdCallbacks {
  Event<std::string, AdInfo> loaded;
  Event<std::string, ErrorInfo> loadFailed;
  Event<std::string, AdInfo> displayed;
  Event<std::string, ErrorInfo, AdInfo> displayFailed;
  Event<std::string, AdInfo> clicked;
  Event<std::string, AdInfo> hidden;
  Event<std::string, AdInfo> revenuePaid;
  Event<std::string, Reward, AdInfo> receivedReward;

  // Drops every handler that owner added.
  void RemoveAll(const void* owner) {
    loaded.RemoveAll(owner);
    loadFailed.RemoveAll(owner);
    displayed.RemoveAll(owner);
    displayFailed.RemoveAll(owner);
    clicked.RemoveAll(owner);
    hidden.RemoveAll(owner);
    revenuePaid.RemoveAll(owner);
    receivedReward.RemoveAll(owner);
  }
};

}  // namespace Engine::Vendor
