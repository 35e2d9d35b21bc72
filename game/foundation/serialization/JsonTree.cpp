/*
 * Turns JSON text into a tree of nodes in one left-to-right pass and throws JsonParseError at the
 * first thing it cannot read. Unfinished values wait in the arena's pending list and unclosed
 * containers on its open stack; when a container ends, its children are copied as one contiguous
 * block into an arena chunk and the parent points at it. Strings are views into the source text or
 * into the arena's decoded copies, so the text and the arena must outlive the tree. Parsing again
 * with the same arena reuses its memory and invalidates the trees made from it before.
 */
#include "game/foundation/serialization/JsonTree.h"

#include "engine/core/Log.h"
#include "game/foundation/serialization/JsonText.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace Game::GlobalComponent {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Takes both letter cases, so 'f' and 'F' give 15; -1 is what ParseHex4 turns into an error.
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
    // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3 for the lead byte, and the low six bits 0x29 go in the
    // second.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+D800 becomes ED A0 80, which JsonText::DecodeUtf8 accepts as a character.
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
  // The power of ten just above the first non-zero digit: 123 gives 3, 0.001 gives -2.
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
        if (*s != '0')
          nonZero = true;
        else
          --magnitude;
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
      // Capped so that a very long exponent cannot overflow, even where long has 32 bits.
      exponent = std::min(exponent * 10 + (*s - '0'), 100000000L);
      ++s;
    }
    magnitude += negativeExponent ? -exponent : exponent;
  }
  // The caller already knows that the value does not fit, so the sign of the magnitude decides:
  // 1e400 gives 401 and infinity, 1e-400 gives -399 and zero. The sign of the number is kept, also
  // on zero.
  const double value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -value : value;
}

// Sizes and counts are kept in 32 bits.
constexpr std::size_t kMaxSize = std::numeric_limits<std::uint32_t>::max();

}  // namespace

// Working state of a single parse. The arena's vectors are held by reference, so the capacity they
// gained in one parse serves the next.
class JsonTree::Parser {
 public:
  Parser(std::string_view text, JsonTree& tree, Arena& arena)
      : begin_(text.data()),
        p_(text.data()),
        end_(text.data() + text.size()),
        tree_(tree),
        arena_(arena),
        pending_(arena.pending),
        open_(arena.open) {}

  // Alternates between reading one value and closing the containers that end after it, so deep
  // nesting grows open_ and not the call stack.
  void Run() {
    // A UTF-8 byte order mark is skipped, but begin_ stays before it, so its three bytes count in
    // the columns of errors on the first line.
    if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
    pending_.emplace_back();  // the root
    // Slots are indexes, not pointers, because pending_ may move its nodes when it grows.
    std::size_t slot = 0;
    SkipSpace();
    for (;;) {
      if (ParseValue(slot)) {
        slot = NextSlot();
        SkipSpace();
        continue;
      }
      // The value is complete: close what ends here, then go on with the next member.
      for (;;) {
        SkipSpace();
        if (open_.empty()) {
          if (p_ != end_) Fail("unexpected content after the value");
          Finish();
          return;
        }
        const bool object = open_.back().object;
        if (p_ == end_) Fail("unexpected end of input");
        if (*p_ == ',') {
          ++p_;
          SkipSpace();
          // A member must follow a comma: in [1,] the ']' reaches ParseValue and is an unexpected
          // character, and in an object NextSlot fails for want of a name.
          slot = NextSlot();
          break;
        }
        if (*p_ == (object ? '}' : ']')) {
          ++p_;
          // The closed container is itself a complete value, so the inner loop goes round again to
          // see what ends after it.
          Close();
          continue;
        }
        Fail(object ? "expected ',' or '}'" : "expected ',' or ']'");
      }
      SkipSpace();
    }
  }

 private:
  using Open = Arena::Open;

  // Counts from the start of the text only when something fails, so the parse keeps no line
  // counter. Both numbers begin at 1, and the column counts bytes, not characters.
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
      // A '/' that starts no comment is left in place for the caller to reject.
      return;
    }
  }

  // Parses the value at p_ into pending_[slot]. Returns true when it opened a non-empty
  // array or object, which then waits for its first member.
  bool ParseValue(std::size_t slot) {
    if (p_ == end_) Fail("unexpected end of input");
    // This reference holds because nothing called from here adds to pending_; NextSlot does so
    // only after the return.
    Node& node = pending_[slot];
    switch (*p_) {
      case '{':
      case '[': {
        const bool object = *p_ == '{';
        ++p_;
        node.kind_ = object ? Kind::Object : Kind::Array;
        node.value_.first = nullptr;
        node.size_ = 0;
        SkipSpace();
        if (p_ < end_ && *p_ == (object ? '}' : ']')) {
          ++p_;
          // An empty container is complete at once and never enters open_, so Close always has at
          // least one child to move.
          return false;
        }
        // The current size of pending_ marks where the children will start.
        open_.push_back(Open{slot, pending_.size(), object, false});
        return true;
      }
      case '"': {
        const std::string_view text = ParseString();
        node.kind_ = Kind::String;
        node.value_.text = text.data();
        node.size_ = static_cast<std::uint32_t>(text.size());
        return false;
      }
      case 't':
        Word("true");
        node.kind_ = Kind::Boolean;
        node.flag_ = true;
        return false;
      case 'f':
        Word("false");
        node.kind_ = Kind::Boolean;
        node.flag_ = false;
        return false;
      case 'n':
        Word("null");
        node.kind_ = Kind::Null;
        return false;
      default:
        if (*p_ == '-' || *p_ == 'I' || *p_ == 'N' || IsDigit(*p_)) {
          ParseNumber(node);
          return false;
        }
        Fail(fmt::format("unexpected character '{0}'", Engine::EscapeForLog(std::string_view(p_, 1))));
    }
  }

  void Word(std::string_view word) {
    if (!Match(word)) Fail("invalid literal");
  }

  // Leaves p_ alone on a mismatch, so other forms can be tried and errors point at the start of
  // the word. Only the prefix is compared: in "truex" the x is left over and Run rejects it.
  bool Match(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }

  // Where the next member or element of the innermost open container goes.
  std::size_t NextSlot() {
    Open& top = open_.back();
    if (!top.object) {
      pending_.emplace_back();
      return pending_.size() - 1;
    }
    if (p_ == end_ || *p_ != '"') Fail("expected a member name");
    const std::string_view name = ParseString();
    SkipSpace();
    if (p_ == end_ || *p_ != ':') Fail("expected ':'");
    ++p_;
    SkipSpace();
    // Any name starting with '$' counts, a wider test than JsonText::IsMetadataName; Close stores
    // the mark in the object's flag_.
    if (!name.empty() && name[0] == '$') top.metadata = true;
    // Repeated names are not merged: each gets its own node, in document order.
    Node& member = pending_.emplace_back();
    member.name_ = name.data();
    member.nameSize_ = static_cast<std::uint32_t>(name.size());
    return pending_.size() - 1;
  }

  // The children of the closing container move into the tree as one block.
  void Close() {
    const Open top = open_.back();
    open_.pop_back();
    Node& node = pending_[top.node];
    // Everything from top.first on is a direct child, since inner containers have already moved
    // theirs out. For {"a":[1,2]} the root is node 0, a is 1 and the elements are 2 and 3: closing
    // the array moves 4 - 2 = 2 nodes, then closing the object moves 2 - 1 = 1.
    const std::size_t count = pending_.size() - top.first;
    if (count > kMaxSize) Fail("too many members or elements");
    Node* block = arena_.Allocate(count);
    std::uninitialized_copy(pending_.begin() + static_cast<std::ptrdiff_t>(top.first), pending_.end(), block);
    node.value_.first = block;
    node.size_ = static_cast<std::uint32_t>(count);
    node.flag_ = top.metadata;
    // The container's own node lies before top.first, so it survives the cut.
    pending_.resize(top.first);
  }

  void Finish() { tree_.root_ = pending_[0]; }

  // A view into the text when the string holds no escapes and only UTF-8, else the decoded
  // copy kept by the tree. Bytes that are not UTF-8 become U+FFFD here, so that what is read
  // writes back as read.
  std::string_view ParseString() {
    ++p_;
    const char* start = p_;
    std::string* decoded = nullptr;
    for (;;) {
      // Plain ASCII is taken in runs. Raw control characters, line breaks included, are accepted
      // as they are.
      const char* run = p_;
      while (p_ < end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) < 0x80) ++p_;
      if (decoded) decoded->append(run, p_);
      if (p_ == end_) Fail("unterminated string");
      if (*p_ == '"') {
        ++p_;
        // p_ is already past the closing quote, hence the 1 taken off the length.
        const std::string_view text = decoded ? std::string_view(*decoded) : std::string_view(start, p_ - 1 - start);
        if (text.size() > kMaxSize) Fail("string too long");
        return text;
      }
      if (static_cast<unsigned char>(*p_) >= 0x80) {
        std::uint32_t cp = 0;
        const int length = JsonText::DecodeUtf8(reinterpret_cast<const unsigned char*>(p_),
                                                reinterpret_cast<const unsigned char*>(end_), cp);
        if (length > 0) {
          if (decoded) decoded->append(p_, static_cast<std::size_t>(length));
          p_ += length;
          continue;
        }
        // The copy starts at the first byte that cannot stay as written; until then the string
        // costs no allocation.
        if (!decoded) decoded = &Decoded(start);
        *decoded += "\xEF\xBF\xBD";
        ++p_;
        continue;
      }
      if (!decoded) decoded = &Decoded(start);
      ++p_;
      if (p_ == end_) Fail("unterminated string");
      const char e = *p_++;
      switch (e) {
        case '"':
          *decoded += '"';
          break;
        case '\\':
          *decoded += '\\';
          break;
        case '/':
          *decoded += '/';
          break;
        case '0':
          *decoded += '\0';
          break;
        case 'a':
          *decoded += '\a';
          break;
        case 'b':
          *decoded += '\b';
          break;
        case 't':
          *decoded += '\t';
          break;
        case 'n':
          *decoded += '\n';
          break;
        case 'f':
          *decoded += '\f';
          break;
        case 'r':
          *decoded += '\r';
          break;
        case 'u': {
          std::uint32_t cp = ParseHex4();
          if (cp >= 0xD800 && cp <= 0xDBFF && end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
            const char* mark = p_;
            p_ += 2;
            const std::uint32_t low = ParseHex4();
            if (low >= 0xDC00 && low <= 0xDFFF) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else {
              // The second escape is no low surrogate, so go back and let the loop decode it by
              // itself; the first is kept alone.
              p_ = mark;
            }
          }
          AppendUtf8(*decoded, cp);
          break;
        }
        default:
          // Step back so that the reported column is that of the character after the backslash.
          --p_;
          Fail("invalid escape in string");
      }
    }
  }

  // A string of the tree's own, holding what the text had up to p_.
  std::string& Decoded(const char* start) { return arena_.NextDecoded().assign(start, p_); }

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

  void ParseNumber(Node& node) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    node.kind_ = Kind::Float;
    if (Match("Infinity")) {
      node.value_.number =
          negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
      return;
    }
    if (!negative && Match("NaN")) {
      node.value_.number = std::numeric_limits<double>::quiet_NaN();
      return;
    }
    if (p_ == end_ || !IsDigit(*p_)) Fail("invalid number");
    // A leading zero stands alone: in 012 the number ends after the 0 and Run rejects the rest.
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
      // Signed is tried first, so Unsigned means a value above the signed range, such as
      // 9223372036854775808. Whole numbers that fit neither, such as 18446744073709551616, become
      // doubles below.
      if (std::from_chars(start, p_, node.value_.integer).ec == std::errc()) {
        node.kind_ = Kind::Integer;
        return;
      }
      if (!negative && std::from_chars(start, p_, node.value_.unsignedValue).ec == std::errc()) {
        node.kind_ = Kind::Unsigned;
        return;
      }
    }
    double d = 0;
    if (std::from_chars(start, p_, d).ec == std::errc::result_out_of_range) d = OutOfRange(start, p_);
    node.value_.number = d;
  }

  const char* begin_;
  const char* p_;
  const char* end_;
  JsonTree& tree_;
  Arena& arena_;
  std::vector<Node>& pending_;
  std::vector<Open>& open_;
};

// Counts reserved room, not what is in use, and leaves out the decoded strings.
std::size_t JsonTree::Arena::CapacityBytes() const {
  std::size_t nodes = pending.capacity();
  for (const Chunk& chunk : chunks) nodes += chunk.capacity;
  return nodes * sizeof(Node) + open.capacity() * sizeof(Open);
}

// Hands out contiguous blocks by moving forward through the chunks. With 10 nodes left and 20
// wanted it goes to the next chunk, and the 10 stay unused until Reset.
JsonTree::Node* JsonTree::Arena::Allocate(std::size_t count) {
  for (; chunkIndex < chunks.size(); ++chunkIndex, chunkUsed = 0) {
    Chunk& chunk = chunks[chunkIndex];
    if (chunk.capacity - chunkUsed >= count) {
      Node* block = chunk.nodes.get() + chunkUsed;
      chunkUsed += count;
      return block;
    }
  }
  // 64 KiB: under the size the heap hands to the system on its own.
  constexpr std::size_t kChunkNodes = (64u << 10) / sizeof(Node);
  // A block larger than the usual chunk gets a chunk of exactly its own size.
  const std::size_t capacity = std::max(kChunkNodes, count);
  chunks.push_back(
      Chunk{std::unique_ptr<Node, FreeChunk>(static_cast<Node*>(::operator new(capacity * sizeof(Node)))), capacity});
  chunkIndex = chunks.size() - 1;
  chunkUsed = count;
  return chunks.back().nodes.get();
}

// Rewinds without freeing, which also clears what a failed parse left behind. Nodes in the chunks
// are simply written over, with no destructor run.
void JsonTree::Arena::Reset() {
  chunkIndex = 0;
  chunkUsed = 0;
  pending.clear();
  open.clear();
  decodedUsed = 0;
}

// Nodes keep pointers into these strings, and a short string may hold its characters inside the
// object, so adding one must not move the others.
std::string& JsonTree::Arena::NextDecoded() {
  if (decodedUsed == decoded.size()) decoded.emplace_back();
  return decoded[decodedUsed++];
}

// The tree does not take over this arena: the caller keeps it alive and unreset while the tree is
// in use.
JsonTree JsonTree::Parse(std::string_view text, Arena& arena) {
  if (text.empty()) throw JsonParseError("No input");
  arena.Reset();
  JsonTree tree;
  Parser(text, tree, arena).Run();
  return tree;
}

JsonTree JsonTree::Parse(std::string_view text) {
  auto arena = std::make_unique<Arena>();
  JsonTree tree = Parse(text, *arena);
  // Moving the pointer leaves the arena where it is on the heap, so the addresses in the nodes
  // stay valid. The text must still outlive the tree.
  tree.owned_ = std::move(arena);
  return tree;
}

}  // namespace Game::GlobalComponent
