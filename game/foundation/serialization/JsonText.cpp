#include "game/foundation/serialization/JsonText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace Game::GlobalComponent {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendUnit(std::string& out, std::uint32_t unit) {
  char e[6] = {'\\', 'u', kHex[(unit >> 12) & 0xF], kHex[(unit >> 8) & 0xF], kHex[(unit >> 4) & 0xF], kHex[unit & 0xF]};
  out.append(e, 6);
}

// The escape of each ASCII character, 0 for those written as they are.
constexpr char EscapeOf(unsigned char c) {
  switch (c) {
    case '"':
      return '"';
    case '\\':
      return '\\';
    case 0:
      return '0';
    case 7:
      return 'a';
    case 8:
      return 'b';
    case 9:
      return 't';
    case 10:
      return 'n';
    case 12:
      return 'f';
    case 13:
      return 'r';
    default:
      return 0;
  }
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

int JsonText::DecodeUtf8(const unsigned char* p, const unsigned char* end, std::uint32_t& cp) {
  const unsigned char c = p[0];
  const auto left = end - p;
  if (c >= 0xC2 && c <= 0xDF && left >= 2 && IsContinuation(p[1])) {
    cp = (static_cast<std::uint32_t>(c & 0x1F) << 6) | (p[1] & 0x3F);
    return 2;
  }
  if (c >= 0xE0 && c <= 0xEF && left >= 3 && IsContinuation(p[1]) && IsContinuation(p[2]) &&
      (c != 0xE0 || p[1] >= 0xA0)) {
    cp = (static_cast<std::uint32_t>(c & 0x0F) << 12) | (static_cast<std::uint32_t>(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4 && left >= 4 && IsContinuation(p[1]) && IsContinuation(p[2]) && IsContinuation(p[3]) &&
      (c != 0xF0 || p[1] >= 0x90) && (c != 0xF4 || p[1] <= 0x8F)) {
    cp = (static_cast<std::uint32_t>(c & 0x07) << 18) | (static_cast<std::uint32_t>(p[1] & 0x3F) << 12) |
         (static_cast<std::uint32_t>(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
    return 4;
  }
  return 0;
}

void JsonText::AppendInteger(std::string& out, std::int64_t value) {
  char buffer[24];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, r.ptr);
}

void JsonText::AppendUnsigned(std::string& out, std::uint64_t value) {
  char buffer[24];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, r.ptr);
}

namespace {

// Lays out significant digits d1 d2 ... (value d1.d2... x 10^exponent) as the invariant
// round-trip form does: plain while there are at most 15 digits before the point (or as many
// as there are digits), scientific below 1e-4 with a signed exponent of at least two digits.
// Plain forms get ".0" when they have no point.
void AppendDecimal(std::string& out, const char* digits, int count, int exponent) {
  const int scale = exponent + 1;  // digits before the decimal point
  if (scale > std::max(count, 15) || scale < -3) {
    out += digits[0];
    if (count > 1) {
      out += '.';
      out.append(digits + 1, static_cast<std::size_t>(count - 1));
    }
    out += exponent < 0 ? "E-" : "E+";
    const int e = exponent < 0 ? -exponent : exponent;
    if (e < 10) out += '0';
    JsonText::AppendInteger(out, e);
    return;
  }
  if (scale <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-scale), '0');
    out.append(digits, static_cast<std::size_t>(count));
    return;
  }
  if (count <= scale) {
    out.append(digits, static_cast<std::size_t>(count));
    out.append(static_cast<std::size_t>(scale - count), '0');
    out += ".0";
    return;
  }
  out.append(digits, static_cast<std::size_t>(scale));
  out += '.';
  out.append(digits + scale, static_cast<std::size_t>(count - scale));
}

// Splits to_chars' scientific form ("-1.2345e+06") into sign, digits without trailing zeros
// and exponent, and lays it out.
void AppendScientific(std::string& out, const char* text, const char* end) {
  if (*text == '-') {
    out += '-';
    ++text;
  }
  char digits[32];
  int count = 0;
  const char* p = text;
  for (; p < end && *p != 'e'; ++p) {
    if (*p != '.') digits[count++] = *p;
  }
  while (count > 1 && digits[count - 1] == '0') --count;
  int exponent = 0;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
  AppendDecimal(out, digits, count, exponent);
}

}  // namespace

void JsonText::AppendDouble(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-Infinity" : "Infinity";
    return;
  }
  // The shortest digits that read back as the same double.
  char buffer[40];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  AppendScientific(out, buffer, r.ptr);
}

void JsonText::AppendFloat(std::string& out, float value) {
  constexpr float largest = std::numeric_limits<float>::max();
  if (!std::isfinite(value) || value == largest || value == -largest) {
    AppendDouble(out, static_cast<double>(value));
    return;
  }
  // Seven significant digits, rounded from the exact value. A decimal of at most 15 digits is
  // the shortest form of the double nearest to it, so these digits are what the double of the
  // rounded value prints as.
  char buffer[32];
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::scientific, 6);
  AppendScientific(out, buffer, r.ptr);
}

void JsonText::AppendString(std::string& out, std::string_view value) {
  out += '"';
  const auto* p = reinterpret_cast<const unsigned char*>(value.data());
  const auto* end = p + value.size();
  while (p < end) {
    const auto* run = p;
    while (p < end && *p < 0x80 && EscapeOf(*p) == 0) ++p;
    out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
    if (p == end) break;
    if (*p < 0x80) {
      out += '\\';
      out += EscapeOf(*p);
      ++p;
      continue;
    }
    std::uint32_t cp = 0;
    const int length = DecodeUtf8(p, end, cp);
    if (length == 0) {
      AppendUnit(out, 0xFFFD);
      ++p;
      continue;
    }
    p += length;
    if (cp < 0x10000) {
      AppendUnit(out, cp);
    } else {
      cp -= 0x10000;
      AppendUnit(out, 0xD800 + (cp >> 10));
      AppendUnit(out, 0xDC00 + (cp & 0x3FF));
    }
  }
  out += '"';
}

bool JsonText::IsMetadataName(std::string_view name) {
  return !name.empty() && name[0] == '$' &&
         (name == "$ref" || name == "$id" || name == "$type" || name == "$content" || name == "$version");
}

float JsonText::NarrowToFloat(double value) {
  constexpr double largest = std::numeric_limits<float>::max();
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  if (value > largest || value < -largest) {
    // Halfway between the largest float and the next power of two rounds to infinity.
    constexpr double halfway = 0x1.ffffffp127;
    const float limit =
        std::fabs(value) >= halfway ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::max();
    return value < 0 ? -limit : limit;
  }
  return static_cast<float>(value);
}

}  // namespace Game::GlobalComponent
