#pragma once
// Stand-in until the non-player characters' voice lines land: a speaking character that only logs
// the kind of phrase it would say.
#include "engine/core/Component.h"

namespace Game::Character {

enum class PhraseType { Greeting = 0, Alarm = 1, RunOut = 2, Attack = 3 };

class TalkingObject : public Engine::Component {
 public:
  int phrasesSaid = 0;
  void TalkPhraseOfType(PhraseType type);
};

}  // namespace Game::Character
