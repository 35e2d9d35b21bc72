#include "game/foundation/serialization/JsonText.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace Game::GlobalComponent {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Code points, lone surrogates included (kept as three-byte sequences so they are written back
// as the \u escapes they came from).
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// A decimal number too large or too small for a double: infinity or zero by its magnitude.
double OutOfRange(const char* s, const char* end) {
  const bool negative = *s == '-';
  if (negative) ++s;
  long magnitude = 0;
  bool nonZero = false;
  while (s < end && IsDigit(*s)) {
    if (*s != '0') nonZero = true;
    if (nonZero) ++magnitude;
    ++s;
  }
  if (s < end && *s == '.') {
    ++s;
    while (s < end && IsDigit(*s)) {
      if (!nonZero) {
        if (*s != '0') nonZero = true;
        else --magnitude;
      }
      ++s;
    }
  }
  if (s < end && (*s == 'e' || *s == 'E')) {
    ++s;
    const bool negativeExponent = *s == '-';
    if (*s == '-' || *s == '+') ++s;
    long exponent = 0;
    while (s < end && IsDigit(*s)) {
      exponent = std::min(exponent * 10 + (*s - '0'), 100000000L);
      ++s;
    }
    magnitude += negativeExponent ? -exponent : exponent;
  }
  const double value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -value : value;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the UTF-8 sequence at p (lone surrogates accepted), 0 when it is not one.
int Utf8Length(const unsigned char* p, const unsigned char* end, std::uint32_t& cp) {
  const unsigned char c = p[0];
  const auto left = end - p;
  if (c >= 0xC2 && c <= 0xDF && left >= 2 && IsContinuation(p[1])) {
    cp = (static_cast<std::uint32_t>(c & 0x1F) << 6) | (p[1] & 0x3F);
    return 2;
  }
  if (c >= 0xE0 && c <= 0xEF && left >= 3 && IsContinuation(p[1]) && IsContinuation(p[2]) && (c != 0xE0 || p[1] >= 0xA0)) {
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

class Parser {
 public:
  explicit Parser(std::string_view text) : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

  JsonNode Run() {
    if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
    JsonNode root;
    JsonNode* slot = &root;
    SkipSpace();
    for (;;) {
      if (ParseValue(*slot)) {
        slot = NextSlot();
        SkipSpace();
        continue;
      }
      // The value is complete: close what ends here, then go on with the next member.
      for (;;) {
        SkipSpace();
        if (open_.empty()) {
          if (p_ != end_) Fail("unexpected content after the value");
          return root;
        }
        const bool object = open_.back().object;
        if (p_ == end_) Fail("unexpected end of input");
        if (*p_ == ',') {
          ++p_;
          SkipSpace();
          slot = NextSlot();
          break;
        }
        if (*p_ == (object ? '}' : ']')) {
          ++p_;
          Close();
          continue;
        }
        Fail(object ? "expected ',' or '}'" : "expected ',' or ']'");
      }
      SkipSpace();
    }
  }

 private:
  [[noreturn]] void Fail(std::string_view what) const {
    int line = 1;
    int column = 1;
    for (const char* c = begin_; c < p_ && c < end_; ++c) {
      if (*c == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    throw JsonParseError(fmt::format("{0} at line {1}, column {2}", what, line, column));
  }

  void SkipSpace() {
    for (;;) {
      while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
      if (end_ - p_ >= 2 && p_[0] == '/') {
        if (p_[1] == '/') {
          p_ += 2;
          while (p_ < end_ && *p_ != '\n') ++p_;
          continue;
        }
        if (p_[1] == '*') {
          const char* close = nullptr;
          for (const char* c = p_ + 2; c + 1 < end_; ++c) {
            if (c[0] == '*' && c[1] == '/') {
              close = c;
              break;
            }
          }
          if (!close) Fail("unterminated comment");
          p_ = close + 2;
          continue;
        }
      }
      return;
    }
  }

  // Parses the value at p_ into node. Returns true when it opened a non-empty array or
  // object, which is then open and waiting for its first member.
  bool ParseValue(JsonNode& node) {
    if (p_ == end_) Fail("unexpected end of input");
    switch (*p_) {
      case '{':
        ++p_;
        node = JsonNode::object();
        SkipSpace();
        if (p_ < end_ && *p_ == '}') {
          ++p_;
          return false;
        }
        open_.push_back(Open{&node, true, {}});
        return true;
      case '[':
        ++p_;
        node = JsonNode::array();
        SkipSpace();
        if (p_ < end_ && *p_ == ']') {
          ++p_;
          return false;
        }
        open_.push_back(Open{&node, false, {}});
        return true;
      case '"': {
        std::string s;
        ParseString(s);
        node = std::move(s);
        return false;
      }
      case 't': ParseWord("true", node, true); return false;
      case 'f': ParseWord("false", node, false); return false;
      case 'n': ParseWord("null", node, nullptr); return false;
      default:
        if (*p_ == '-' || *p_ == 'I' || *p_ == 'N' || IsDigit(*p_)) {
          ParseNumber(node);
          return false;
        }
        Fail(fmt::format("unexpected character '{0}'", *p_));
    }
  }

  template <class V>
  void ParseWord(std::string_view word, JsonNode& node, V value) {
    if (!Match(word)) Fail("invalid literal");
    node = value;
  }

  bool Match(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }

  // Where the next member or element of the innermost open container goes.
  JsonNode* NextSlot() {
    Open& top = open_.back();
    if (!top.object) {
      auto& elements = top.node->get_ref<JsonNode::array_t&>();
      elements.emplace_back();
      return &elements.back();
    }
    if (p_ == end_ || *p_ != '"') Fail("expected a member name");
    std::string name;
    ParseString(name);
    SkipSpace();
    if (p_ == end_ || *p_ != ':') Fail("expected ':'");
    ++p_;
    SkipSpace();
    top.members.emplace_back(std::move(name), nullptr);
    return &top.members.back().second;
  }

  // Moves the members of the closing object into its ordered map at once: the map's entries
  // have a const key, so a growing map would copy every finished member (whole subtrees) each
  // time it reallocates. Duplicates stay, in order.
  void Close() {
    Open& top = open_.back();
    if (top.object) {
      auto& members = static_cast<JsonNode::object_t::Container&>(top.node->get_ref<JsonNode::object_t&>());
      members.reserve(top.members.size());
      for (auto& [name, value] : top.members) members.emplace_back(std::move(name), std::move(value));
    }
    open_.pop_back();
  }

  void ParseString(std::string& out) {
    ++p_;
    for (;;) {
      const char* run = p_;
      while (p_ < end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) < 0x80) ++p_;
      out.append(run, p_);
      if (p_ == end_) Fail("unterminated string");
      if (static_cast<unsigned char>(*p_) >= 0x80) {
        // Bytes that are not UTF-8 become U+FFFD here, so that what is read writes back as read.
        std::uint32_t cp = 0;
        const auto* at = reinterpret_cast<const unsigned char*>(p_);
        const int length = Utf8Length(at, reinterpret_cast<const unsigned char*>(end_), cp);
        if (length == 0) {
          out += "\xEF\xBF\xBD";
          ++p_;
        } else {
          out.append(p_, static_cast<std::size_t>(length));
          p_ += length;
        }
        continue;
      }
      if (*p_++ == '"') return;
      if (p_ == end_) Fail("unterminated string");
      const char e = *p_++;
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case '0': out += '\0'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'f': out += '\f'; break;
        case 'r': out += '\r'; break;
        case 'u': {
          std::uint32_t cp = ParseHex4();
          if (cp >= 0xD800 && cp <= 0xDBFF && end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
            const char* mark = p_;
            p_ += 2;
            const std::uint32_t low = ParseHex4();
            if (low >= 0xDC00 && low <= 0xDFFF) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else {
              p_ = mark;
            }
          }
          AppendUtf8(out, cp);
          break;
        }
        default:
          --p_;
          Fail("invalid escape in string");
      }
    }
  }

  std::uint32_t ParseHex4() {
    if (end_ - p_ < 4) Fail("invalid \\u escape");
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = HexValue(p_[i]);
      if (h < 0) Fail("invalid \\u escape");
      v = v * 16 + static_cast<std::uint32_t>(h);
    }
    p_ += 4;
    return v;
  }

  void ParseNumber(JsonNode& node) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (Match("Infinity")) {
      node = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
      return;
    }
    if (!negative && Match("NaN")) {
      node = std::numeric_limits<double>::quiet_NaN();
      return;
    }
    if (p_ == end_ || !IsDigit(*p_)) Fail("invalid number");
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ < end_ && IsDigit(*p_)) ++p_;
    }
    bool whole = true;
    if (p_ < end_ && *p_ == '.') {
      whole = false;
      ++p_;
      if (p_ == end_ || !IsDigit(*p_)) Fail("invalid number");
      while (p_ < end_ && IsDigit(*p_)) ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      whole = false;
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !IsDigit(*p_)) Fail("invalid number");
      while (p_ < end_ && IsDigit(*p_)) ++p_;
    }
    if (whole) {
      std::int64_t i = 0;
      if (std::from_chars(start, p_, i).ec == std::errc()) {
        node = i;
        return;
      }
      std::uint64_t u = 0;
      if (!negative && std::from_chars(start, p_, u).ec == std::errc()) {
        node = u;
        return;
      }
    }
    double d = 0;
    const auto result = std::from_chars(start, p_, d);
    if (result.ec == std::errc::result_out_of_range) d = OutOfRange(start, p_);
    node = d;
  }

  struct Open {
    JsonNode* node;
    bool object;
    std::vector<std::pair<std::string, JsonNode>> members;  // objects: gathered until closed
  };

  const char* begin_;
  const char* p_;
  const char* end_;
  std::vector<Open> open_;  // arrays and objects not yet closed, innermost last
};

constexpr char kHex[] = "0123456789abcdef";

void AppendUnit(std::string& out, std::uint32_t unit) {
  char e[6] = {'\\', 'u', kHex[(unit >> 12) & 0xF], kHex[(unit >> 8) & 0xF], kHex[(unit >> 4) & 0xF], kHex[unit & 0xF]};
  out.append(e, 6);
}

// The escape of each ASCII character, 0 for those written as they are.
constexpr char EscapeOf(unsigned char c) {
  switch (c) {
    case '"': return '"';
    case '\\': return '\\';
    case 0: return '0';
    case 7: return 'a';
    case 8: return 'b';
    case 9: return 't';
    case 10: return 'n';
    case 12: return 'f';
    case 13: return 'r';
    default: return 0;
  }
}

}  // namespace

JsonNode JsonText::Parse(std::string_view text) {
  if (text.empty()) throw JsonParseError("No input");
  return Parser(text).Run();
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

void JsonText::AppendDouble(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-Infinity" : "Infinity";
    return;
  }
  // The shortest digits that read back as the same double, then laid out as the invariant
  // round-trip form does: plain up to 15 digits before the point (or as many as there are
  // digits), scientific below 1e-4 with a signed exponent of at least two digits.
  char buffer[40];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const char* p = buffer;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  char digits[24];
  int count = 0;
  for (; p < r.ptr && *p != 'e'; ++p) {
    if (*p != '.') digits[count++] = *p;
  }
  int exponent = 0;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, exponent);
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
    AppendInteger(out, e);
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

void JsonText::AppendFloat(std::string& out, float value) {
  constexpr float largest = std::numeric_limits<float>::max();
  if (!std::isfinite(value) || value == largest || value == -largest) {
    AppendDouble(out, static_cast<double>(value));
    return;
  }
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::scientific, 6);
  double rounded = 0;
  std::from_chars(buffer, r.ptr, rounded);
  AppendDouble(out, rounded);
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
    const int length = Utf8Length(p, end, cp);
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
    const float limit = std::fabs(value) >= halfway ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::max();
    return value < 0 ? -limit : limit;
  }
  return static_cast<float>(value);
}

}  // namespace Game::GlobalComponent
