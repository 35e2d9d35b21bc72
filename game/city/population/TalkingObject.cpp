/*
 * Counts each phrase asked for and logs its kind under the object's name; a value outside the four
 * kinds is logged as a question mark.
 */
#include "game/city/population/TalkingObject.h"

#include "engine/core/Log.h"

namespace Game::Character {

namespace {
const char* NameOf(PhraseType type) {
  switch (type) {
    case PhraseType::Greeting:
      return "Greeting";
    case PhraseType::Alarm:
      return "Alarm";
    case PhraseType::RunOut:
      return "RunOut";
    case PhraseType::Attack:
      return "Attack";
  }
  return "?";
}
}  // namespace

void TalkingObject::TalkPhraseOfType(PhraseType type) {
  ++phrasesSaid;
  Engine::Log::Info("{0} says a {1} phrase", Name(), NameOf(type));
}

}  // namespace Game::Character
