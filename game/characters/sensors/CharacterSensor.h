#pragma once
// The player's proximity trigger: speaking characters greet the player, a rideable animal's reach
// and the train car show their buttons, and the vehicles it touches are offered to the player's
// hub as the nearest ones (or, while the player walks to a door, made into navigation obstacles).
#include "engine/core/Component.h"

namespace Game::Character {

class CharacterSensor : public Engine::Component {
 public:
  void OnTriggerEnter(Engine::Collider& other) override;
  void OnTriggerExit(Engine::Collider& other) override;
  void OnTriggerStay(Engine::Collider& other) override;
};

}  // namespace Game::Character
