#pragma once
// Stand-in until boats land: its presence marks a boat.
#include "engine/core/Component.h"

namespace Game::Vehicle {

class Boat : public Engine::Component {
 public:
  bool isBoat = true;
};

}  // namespace Game::Vehicle
