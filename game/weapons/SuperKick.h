#pragma once
// Stand-in until the super kick lands: whether a kick is running, which keeps the player out of
// vehicles.
namespace Game::Weapons {

class SuperKick {
 public:
  static inline bool isInKickState = false;
};

}  // namespace Game::Weapons
