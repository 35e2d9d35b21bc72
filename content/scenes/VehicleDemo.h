#pragma once
// The cars of the game scene: three parked ones (one with a wall at its door), the
// player hub's get-in and get-out buttons, the hero's vehicle sensor and a
// monitor of the hub and the driven car. The road ahead of the start car is the straight: a car
// passes 15 m/s on it about 75 m on, with 130 m clear.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/KeyCode.h"

namespace Engine {
class Button;
}
namespace Game::Character {
class PlayerInteractionsManager;
}

namespace Content {

// On a desktop a key presses the on-screen button it sits on while the button is shown.
class ButtonKey : public Engine::Component {
 public:
  Engine::KeyCode key = Engine::KeyCode::E;
  void Update() override;
};

// Logs the hub's state, the camera's kind and target, and the driven car's speed and gear every
// second.
class DrivingMonitor : public Engine::Component {
 public:
  Engine::Ref<Game::Character::PlayerInteractionsManager> hub;
  float logEvery = 1;
  void Update() override;

 private:
  float nextLog_ = 0;
};

void BuildVehicleDemo(Engine::GameObject* hero);

}  // namespace Content
