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
  const JsonTree tree = JsonTree::Parse(text);
  JsonReader::Read(tree, type, destination);
}

}  // namespace Game::GlobalComponent
