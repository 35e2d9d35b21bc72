#pragma once
// Rebuilds values from a parsed tree, in document order with an explicit stack. Rebuild errors
// are silent: what cannot be read leaves its slot as it was (null, zero, empty).
#include "game/foundation/serialization/GeneralObject.h"
#include "game/foundation/serialization/JsonTree.h"

namespace Game::GlobalComponent {

class JsonReader {
 public:
  JsonReader() = delete;
  // Fills `destination`, a default value of `slot`'s type, from the tree's root.
  static void Read(const JsonTree& tree, const SerialType& slot, void* destination);
};

}  // namespace Game::GlobalComponent
