#pragma once
// The game scene's hub. It grows with the hub itself; the pool needs only its debug switch.
#include "engine/core/Component.h"

namespace Game::Managers {

class GameManager : public Engine::Component {
 public:
  // Allows the extra debug logs of the pool, sensors, stats, cheats, weapons and traffic.
  static inline bool ShowDebugs = false;
};

}  // namespace Game::Managers
