#pragma once
// The parsed form of a stored JSON text: standard JSON plus line and block comments, 64-bit
// integers for numbers without ".", "e" or "E", doubles otherwise, and Infinity, -Infinity
// and NaN. Parsing uses no recursion, so any depth that fits in memory is read.
//
// All nodes sit in one array and a container's children are contiguous, so that a megabyte
// of road map is a handful of allocations rather than one per value. Strings and member names
// without escapes are views into the parsed text: the text must outlive the tree.
#include <cstdint>
#include <deque>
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
    std::string_view Text() const { return {value_.text.data, value_.text.size}; }
    // The member's name, for the children of an object.
    std::string_view Name() const { return {name_, nameSize_}; }
    // Objects: whether a member name begins with "$" (only those can carry metadata).
    bool HasMetadata() const { return flag_; }
    // The elements of an array or the members of an object, in text order (duplicates too).
    std::span<const Node> Children() const { return {value_.children.first, value_.children.count}; }

   private:
    friend class JsonTree;
    Kind kind_ = Kind::Null;
    bool flag_ = false;
    const char* name_ = nullptr;
    std::size_t nameSize_ = 0;
    union Value {
      std::int64_t integer;
      std::uint64_t unsignedValue;
      double number;
      struct {
        const char* data;
        std::size_t size;
      } text;
      struct {
        const Node* first;
        std::size_t count;
      } children;
      struct {
        std::size_t offset;  // while parsing: where the children block starts
        std::size_t count;
      } block;
    } value_{};
  };

  // Throws JsonParseError: "No input" for empty text, else what is wrong and where.
  static JsonTree Parse(std::string_view text);

  const Node& Root() const { return root_; }

  JsonTree(JsonTree&&) noexcept = default;
  JsonTree& operator=(JsonTree&&) noexcept = default;

 private:
  JsonTree() = default;
  class Parser;

  Node root_;
  std::vector<Node> nodes_;          // children blocks, each contiguous
  std::deque<std::string> decoded_;  // strings and names that held escapes (never moved)
};

}  // namespace Game::GlobalComponent
