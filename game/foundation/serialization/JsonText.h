#pragma once
// The exact number and string forms of the stored JSON text, as the writer prints them.
#include <cstdint>
#include <string>
#include <string_view>

namespace Game::GlobalComponent {

class JsonText {
 public:
  JsonText() = delete;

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
  // Length of the UTF-8 sequence at p and its code point; lone surrogates (kept from \u
  // escapes) count as characters. 0 when the bytes are not UTF-8.
  static int DecodeUtf8(const unsigned char* p, const unsigned char* end, std::uint32_t& cp);
};

}  // namespace Game::GlobalComponent
