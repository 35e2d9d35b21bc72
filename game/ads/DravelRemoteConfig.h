#pragma once
// Stand-in for the remote configuration: only the values the ads read so far, at their built-in
// defaults. The fetch from the cloud SDK, and every other key, come with the remote-settings work.
namespace Game::Ads {

class DravelRemoteConfig {
 public:
  // App-open ads at all.
  static inline bool Use_AppOpen_Ad = true;
  // Seconds after a full-screen ad closes during which interstitials and app-open ads are refused.
  static inline int adDelayTime_sdk = 10;
  // Show the second SDK's banner instead of the mediation banners.
  static inline bool Banner_Mediation = false;
};

}  // namespace Game::Ads
