/*
 * Checks that a parser arena can be reused without one text leaving traces in the next. Each text
 * is parsed once into fresh memory and once into the shared arena, both results are turned into
 * plain text by Describe, and the two must match, error messages included. A large text parsed
 * twice then shows that the arena keeps and reuses its memory.
 */
#include "game/foundation/serialization/JsonTree.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using namespace Game::GlobalComponent;

namespace {

// The tree as text again, to compare trees parsed into fresh and reused arenas.
void Describe(const JsonTree::Node& n, std::string& out) {
  // Array elements and the root have no name and get no prefix.
  if (!n.Name().empty()) out += std::string(n.Name()) + "=";
  switch (n.GetKind()) {
    case JsonTree::Kind::Null:
      out += "null";
      break;
    case JsonTree::Kind::Boolean:
      out += n.Boolean() ? "true" : "false";
      break;
    case JsonTree::Kind::Integer:
      out += std::to_string(n.Integer());
      break;
    case JsonTree::Kind::Unsigned:
      // The suffix keeps the unsigned kind apart from a signed integer with the same digits.
      out += std::to_string(n.Unsigned()) + "u";
      break;
    case JsonTree::Kind::Float:
      out += std::to_string(n.Float());
      break;
    case JsonTree::Kind::String:
      out += "'" + std::string(n.Text()) + "'";
      break;
    case JsonTree::Kind::Array:
    case JsonTree::Kind::Object:
      // The extra "$" makes a lost metadata flag visible even when the members are equal.
      out += n.IsArray() ? "[" : (n.HasMetadata() ? "{$" : "{");
      for (const auto& c : n.Children()) {
        Describe(c, out);
        out += ",";
      }
      out += n.IsArray() ? "]" : "}";
      break;
  }
}

std::string Describe(const JsonTree& tree) {
  std::string out;
  Describe(tree.Root(), out);
  return out;
}

}  // namespace

// One arena parses text after text, failures between them included, and every tree reads as
// one parsed into a fresh arena; strings that held escapes come from the arena's own copies.
TEST(JsonTreeArena, ReusedAcrossTextsAndFailuresGivesTheSameTrees) {
  // The third text fails halfway, so the fourth starts on an arena left by a broken parse. The
  // last repeats the first, after the arena has held other content.
  const std::vector<std::string_view> texts{
      R"({"a":[1,2,{"b":"x\ny"}],"$id":"1","c":{}})",
      R"([[[[["deep"]]]],"\u00e9\t",18446744073709551615,-2.5e3,null,true])",
      R"({"broken":[1,2)",
      R"({"name\"q":"v\\w","list":[{"k":1},{"k":2},{"k":3}]} // trailing comment)",
      R"([])",
      R"({"a":[1,2,{"b":"x\ny"}],"$id":"1","c":{}})",
  };
  JsonTree::Arena arena;
  for (std::string_view text : texts) {
    SCOPED_TRACE(std::string(text));
    std::string fresh;
    std::string fromArena;
    try {
      fresh = Describe(JsonTree::Parse(text));
    } catch (const JsonParseError& e) {
      fresh = std::string("error: ") + e.what();
    }
    try {
      // The tree is a temporary and is gone before the next text reuses the arena.
      fromArena = Describe(JsonTree::Parse(text, arena));
    } catch (const JsonParseError& e) {
      fromArena = std::string("error: ") + e.what();
    }
    EXPECT_EQ(fromArena, fresh);
  }
  // The same text again takes no more memory.
  const std::string big = [] {
    // Builds 5000 elements such as {"i":0,"s":"a\"b"}; the escaped quote means no string can be
    // read straight from the text.
    std::string t = "[";
    for (int i = 0; i < 5000; ++i) t += std::string(i ? "," : "") + R"({"i":)" + std::to_string(i) + R"(,"s":"a\"b"})";
    return t + "]";
  }();
  (void)JsonTree::Parse(big, arena);
  // Measured after the first parse of the big text, when the arena has grown as far as this text
  // needs.
  const std::size_t held = arena.CapacityBytes();
  const JsonTree again = JsonTree::Parse(big, arena);
  EXPECT_EQ(arena.CapacityBytes(), held);
  ASSERT_EQ(again.Root().Children().size(), 5000u);
  EXPECT_EQ(again.Root().Children()[4999].Children()[0].Integer(), 4999);
  // Child 1 is "s", decoded to the three characters a, quote and b.
  EXPECT_EQ(again.Root().Children()[4999].Children()[1].Text(), "a\"b");
}
