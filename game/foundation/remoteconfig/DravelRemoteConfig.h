#pragma once
// The remote settings with their defaults, read directly by the menus, HUD, player and vehicles.
// Only the player's share so far; the remote-configuration fetch overwrites these values.
struct DravelRemoteConfig {
  // The player's maximum health at set-up; health offers add it, a vehicle blast with the player
  // inside takes it away.
  static inline int player_max_health = 800;
};
