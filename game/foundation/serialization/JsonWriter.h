#pragma once
// Writes an object graph as compact JSON text, in one pass over the graph with an explicit
// stack. A record instance met a second time is written as {"$ref":"n"}; its definition gets
// its "$id" (always its last member) once the whole text is known.
#include "game/foundation/serialization/GeneralObject.h"

#include <string>

namespace Game::GlobalComponent {

class JsonWriter {
 public:
  JsonWriter() = delete;
  // The root is a general-object slot, so a value that is not null carries "$type".
  static std::string Write(const GeneralObject& root);
};

}  // namespace Game::GlobalComponent
