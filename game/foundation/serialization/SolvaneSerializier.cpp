#include "game/foundation/serialization/SolvaneSerializier.h"

#include "game/foundation/serialization/JsonReader.h"
#include "game/foundation/serialization/JsonWriter.h"

namespace Game::GlobalComponent {

std::string SolvaneSerializier::JSONSerialize(const GeneralObject& value) { return JsonWriter::Write(value); }

GeneralObject SolvaneSerializier::JSONDeserialize(std::string_view text) {
  GeneralObject result;
  DeserializeInto(ObjectSlotType(), &result, text);
  return result;
}

void SolvaneSerializier::DeserializeInto(const SerialType& type, void* destination, std::string_view text) {
  // Each thread keeps the memory of its last parse for the next; a read started from inside a
  // read (a type's own reader) gets an arena of its own.
  thread_local JsonTree::Arena arena;
  thread_local bool inUse = false;
  if (inUse) {
    const JsonTree tree = JsonTree::Parse(text);
    JsonReader::Read(tree, type, destination);
    return;
  }
  inUse = true;
  struct Release {
    ~Release() { inUse = false; }
  } release;
  const JsonTree tree = JsonTree::Parse(text, arena);
  JsonReader::Read(tree, type, destination);
}

}  // namespace Game::GlobalComponent
