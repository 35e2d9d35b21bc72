#pragma once
// Stand-in for the remote configuration: only the values the ads and the player read so far, at
// their built-in defaults. The fetch from the cloud SDK, and every other key, come with the remote-settings work.
namespace Game::Ads {

class DravelRemoteConfig {
 public:
  // App-open ads at all.
  static inline bool Use_AppOpen_Ad = true;
  // Seconds after a full-screen ad closes during which interstitials and app-open ads are refused.
  static inline int adDelayTime_sdk = 10;
  // Show the second SDK's banner instead of the mediation banners.
  static inline bool Banner_Mediation = false;
  // The player's maximum health at set-up; health offers add it, a vehicle blast with the player
  // inside takes it away.
  static inline int player_max_health = 800;
};

}  // namespace Game::Ads
