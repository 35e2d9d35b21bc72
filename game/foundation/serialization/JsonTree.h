#pragma once
// The parsed form of a stored JSON text: standard JSON plus line and block comments, 64-bit
// integers for numbers without ".", "e" or "E", doubles otherwise, and Infinity, -Infinity
// and NaN. Parsing uses no recursion, so any depth that fits in memory is read.
//
// A container's children are contiguous, in chunks of an arena, so that a megabyte of road map
// is a handful of allocations rather than one per value, and none when the arena is reused. Strings and member names
// without escapes are views into the parsed text: the text must outlive the tree.
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Game::GlobalComponent {

// Raised for text that is not JSON; what() is the parser's message ("No input" for empty text).
class JsonParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class JsonTree {
 public:
  enum class Kind : std::uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

  class Node {
   public:
    Kind GetKind() const { return kind_; }
    bool IsObject() const { return kind_ == Kind::Object; }
    bool IsArray() const { return kind_ == Kind::Array; }
    bool IsString() const { return kind_ == Kind::String; }
    bool Boolean() const { return flag_; }
    std::int64_t Integer() const { return value_.integer; }
    std::uint64_t Unsigned() const { return value_.unsignedValue; }  // above the int64 range
    double Float() const { return value_.number; }
    std::string_view Text() const { return {value_.text, size_}; }
    // The member's name, for the children of an object.
    std::string_view Name() const { return {name_, nameSize_}; }
    // Objects: whether a member name begins with "$" (only those can carry metadata).
    bool HasMetadata() const { return flag_; }
    // The elements of an array or the members of an object, in text order (duplicates too).
    std::span<const Node> Children() const { return {value_.first, size_}; }

   private:
    friend class JsonTree;
    // 32 bytes: sizes and counts are 32-bit, texts above 4 GiB are refused.
    Kind kind_ = Kind::Null;
    bool flag_ = false;
    std::uint32_t nameSize_ = 0;
    const char* name_ = nullptr;
    union Value {
      std::int64_t integer;
      std::uint64_t unsignedValue;
      double number;
      const char* text;
      const Node* first;  // the children
    } value_{};
    std::uint32_t size_ = 0;  // of the text, or the count of children
  };

  // The memory a tree is built in: nodes, the parser's stacks and decoded strings. Kept between
  // parses, a second text of the same shape allocates nothing and touches no new pages. A tree
  // parsed into an arena is valid until the arena's next parse.
  class Arena {
   public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    // Bytes held for nodes and stacks (decoded strings not counted).
    std::size_t CapacityBytes() const;

   private:
    friend class JsonTree;
    struct Open {
      std::size_t node;   // the container, in pending
      std::size_t first;  // its children, from here to the end of pending
      bool object;
      bool metadata;  // a member name begins with "$"
    };
    struct FreeChunk {
      void operator()(Node* nodes) const { ::operator delete(nodes); }
    };
    struct Chunk {
      std::unique_ptr<Node, FreeChunk> nodes;
      std::size_t capacity;
    };
    void Reset();
    std::string& NextDecoded();
    // Room for one children block, in the chunks kept from earlier parses where it fits.
    Node* Allocate(std::size_t count);

    // Children blocks, each contiguous, in chunks small enough for the heap to reuse, so that
    // even a tree parsed into a fresh arena rarely maps new memory.
    std::vector<Chunk> chunks;
    std::size_t chunkIndex = 0;
    std::size_t chunkUsed = 0;
    std::vector<Node> pending;        // the children of open containers, innermost last; [0] the root
    std::vector<Open> open;           // the open containers
    std::deque<std::string> decoded;  // strings and names that held escapes (never moved)
    std::size_t decodedUsed = 0;
  };

  // Throws JsonParseError: "No input" for empty text, else what is wrong and where.
  static JsonTree Parse(std::string_view text);
  // The same, built in the caller's arena.
  static JsonTree Parse(std::string_view text, Arena& arena);

  const Node& Root() const { return root_; }

  JsonTree(JsonTree&&) noexcept = default;
  JsonTree& operator=(JsonTree&&) noexcept = default;

 private:
  JsonTree() = default;
  class Parser;

  Node root_;
  std::unique_ptr<Arena> owned_;  // for trees parsed without an arena of the caller's
};

}  // namespace Game::GlobalComponent
