#pragma once
// The single doorway between objects and JSON text: what the profile store keeps, what the
// camera parameter files hold and what the baked road maps are read from.
//
//   std::string text = SolvaneSerializier::JSONSerialize(7);   // {"$content":7,"$type":"System.Int32"}
//   GeneralObject value = SolvaneSerializier::JSONDeserialize(text);  // value.As<int>() points to 7
//   int seven = SolvaneSerializier::JSONDeserialize<int>(text);
//
// Every call is independent, so calls may run on any thread; each thread keeps the memory of its
// last parse for the next one.
#include "game/foundation/serialization/GeneralObject.h"
#include "game/foundation/serialization/JsonTree.h"

#include <string>
#include <string_view>

namespace Game::GlobalComponent {

class SolvaneSerializier {
 public:
  SolvaneSerializier() = delete;

  // Compact text with the root declared as a general object: a value that is not null
  // carries "$type" ({"$content":...,"$type":...} around values that are not objects).
  static std::string JSONSerialize(const GeneralObject& value);
  template <class T>
  static std::string JSONSerialize(const T& value) {
    return JSONSerialize(GeneralObject::View(value));
  }

  // Parses and rebuilds with a general-object root: "$type" chooses the type and "$content"
  // is unwrapped. Throws JsonParseError for empty text ("No input") and for text that is not
  // JSON; a value that cannot be rebuilt comes back null (a record with the members that could
  // be read), without an exception.
  static GeneralObject JSONDeserialize(std::string_view text);
  // As above, rebuilt as a T; what cannot be read stays as in T{}.
  template <class T>
  static T JSONDeserialize(std::string_view text) {
    T result{};
    DeserializeInto(TypeOf<T>(), &result, text);
    return result;
  }

 private:
  static void DeserializeInto(const SerialType& type, void* destination, std::string_view text);
};

}  // namespace Game::GlobalComponent
