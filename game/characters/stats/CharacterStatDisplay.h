#pragma once
// The widget side of a CharacterStat: the values it shows, how it draws them and how it reacts to
// a change. The bars, texts and world bars derive from it.
#include "engine/core/Component.h"

namespace Game::Character::Stats {

class CharacterStatDisplay : public Engine::Component {
 public:
  float current = 0;
  float max = 100;

  // Draws current of max.
  virtual void UpdateDisplayValue() = 0;
  // Reacts to a change of the given amount (a bar blinks).
  virtual void OnChanged(float amount) = 0;
};

}  // namespace Game::Character::Stats
