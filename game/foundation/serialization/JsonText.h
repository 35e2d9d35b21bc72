#pragma once
// The stored JSON text form: its reader (standard JSON plus comments, 64-bit integers and the
// non-finite numbers) and the exact number and string forms the writer prints.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Game::GlobalComponent {

// The parsed tree: members keep the order of the text, duplicates included.
using JsonNode = nlohmann::ordered_json;

// Raised for text that is not JSON; what() is the parser's message ("No input" for empty text).
class JsonParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class JsonText {
 public:
  JsonText() = delete;

  // Parses without recursion, so any nesting depth that fits in memory is read.
  static JsonNode Parse(std::string_view text);

  static void AppendInteger(std::string& out, std::int64_t value);
  static void AppendUnsigned(std::string& out, std::uint64_t value);
  // Shortest round-trip form; ".0" added when it has no ".", "e" or "E"; Infinity, -Infinity, NaN.
  static void AppendDouble(std::string& out, double value);
  // Rounded to 7 significant digits first (0.1f is written 0.1); the extreme finite values and
  // the non-finite ones are widened unchanged.
  static void AppendFloat(std::string& out, float value);
  // Quoted, with the escapes of the format; every character above 127 as \u and four lowercase
  // hexadecimal digits of its UTF-16 code unit. Bytes that are not UTF-8 become \ufffd.
  static void AppendString(std::string& out, std::string_view value);

  // "$ref", "$id", "$type", "$content" and "$version".
  static bool IsMetadataName(std::string_view name);
  // Nearest float, as a conversion that never overflows: beyond the float range is infinity.
  static float NarrowToFloat(double value);
};

}  // namespace Game::GlobalComponent
