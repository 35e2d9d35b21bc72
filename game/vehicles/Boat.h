#pragma once
// Stand-in until boats land: its presence marks a boat; the water sensor is shown while the
// vehicle camera follows it.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class GameObject;
}

namespace Game::Vehicle {

class Boat : public Engine::Component {
 public:
  bool isBoat = true;
  Engine::Ref<Engine::GameObject> waterSensor;
};

}  // namespace Game::Vehicle
