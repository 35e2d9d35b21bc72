#pragma once
// Descriptors of every type the JSON wrapper can write and read, and the registry that finds
// them by full name ("System.Int32", "Game.Shop.Loadout") or by C++ type. The descriptors are
// type-erased so that the writer and the reader walk any object graph with their own explicit
// stacks: road maps nest thousands of levels deep, far beyond what recursion could take.
//
// Developers never build descriptors by hand; Serializable.h makes them from C++ types and
// holds the registration macros.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

namespace Game::GlobalComponent {

enum class TypeKind : std::uint8_t {
  Primitive,   // bool, integers, float, double, std::string
  Enum,        // written by member names
  Record,      // classes and structures, by their members
  Sequence,    // arrays and lists
  Dictionary,  // string keys as an object, others as "Key"/"Value" pairs
  Pointer,     // shared or weak reference to a record instance: identity, polymorphism, null
  Object,      // the general-object slot
};

// One scalar of parsed text, as a leaf slot receives it.
struct JsonScalar {
  enum class Kind : std::uint8_t { Other, Null, Boolean, Integer, Unsigned, Float, String };
  Kind kind = Kind::Other;
  bool boolean = false;
  std::int64_t integer = 0;         // Integer
  std::uint64_t unsignedValue = 0;  // Unsigned: whole numbers above the signed 64-bit range
  double number = 0;                // Float
  std::string_view text;            // String

  static JsonScalar String(std::string_view value) {
    JsonScalar s;
    s.kind = Kind::String;
    s.text = value;
    return s;
  }
};

// A primitive value as a caller converts it: every signed integer as int64, unsigned as uint64,
// both floating-point widths as double.
using PrimitiveValue = std::variant<bool, std::int64_t, std::uint64_t, double, std::string>;

class SerialType {
 public:
  SerialType(TypeKind kind, std::string fullName, std::type_index cppType, int nameRank = 0);
  virtual ~SerialType() = default;
  SerialType(const SerialType&) = delete;
  SerialType& operator=(const SerialType&) = delete;

  TypeKind Kind() const { return kind_; }
  bool IsLeaf() const { return kind_ == TypeKind::Primitive || kind_ == TypeKind::Enum; }
  // The runtime name written as "$type".
  const std::string& FullName() const { return fullName_; }
  std::type_index CppType() const { return cppType_; }
  // When two C++ types share a full name, the lower rank is the one a name is read back as.
  int NameRank() const { return nameRank_; }

  // A new default instance, or null when the type cannot be created (abstract records, slots).
  virtual std::shared_ptr<void> Create() const = 0;

 private:
  TypeKind kind_;
  std::string fullName_;
  std::type_index cppType_;
  int nameRank_;
};

class LeafType : public SerialType {
 public:
  using SerialType::SerialType;
  virtual void Write(const void* value, std::string& out) const = 0;
  // Whether the value is written as a string that can serve as an object member name (a
  // dictionary takes its object form only when every key does).
  virtual bool WritesMemberName(const void* value) const = 0;
  virtual bool Read(const JsonScalar& scalar, void* value) const = 0;
};

class PrimitiveType : public LeafType {
 public:
  using LeafType::LeafType;
  virtual PrimitiveValue Value(const void* value) const = 0;
};

struct MemberInfo {
  std::string name;
  void* (*address)(void* record);
  const SerialType& (*type)();
};

// What a registration declares of a record.
struct RecordInfo {
  std::string fullName;
  std::vector<MemberInfo> members;
  const SerialType& (*base)() = nullptr;  // the registered base class, if any
  void* (*toBase)(void* record) = nullptr;
  std::string version;  // written as "$version" when not empty
};

class RecordType : public SerialType {
 public:
  RecordType(RecordInfo info, std::type_index cppType, bool sealed);

  // Own members first, then the base class's.
  std::size_t MemberCount() const { return members_.size(); }
  const MemberInfo& Member(std::size_t index) const { return members_[index].info; }
  void* MemberAddress(void* record, std::size_t index) const;
  const void* MemberAddress(const void* record, std::size_t index) const {
    return MemberAddress(const_cast<void*>(record), index);
  }
  // Index of the member of that name, or -1. Texts list members in declaration order, so the
  // member at `hint` (the one after the last found) is tried first.
  std::ptrdiff_t FindMember(std::string_view name, std::size_t hint = 0) const;

  const RecordType* Base() const;
  bool IsA(const SerialType& other) const;
  // The address of the `target` part of a record of this type, or null when target is no base.
  void* UpcastTo(const SerialType& target, void* record) const;
  bool Sealed() const { return sealed_; }
  const std::string& Version() const { return version_; }

 private:
  struct Flat {
    MemberInfo info;
    std::vector<void* (*)(void*)> path;  // upcasts from this record to the member's owner
  };
  std::vector<Flat> members_;
  const SerialType& (*base_)();
  void* (*toBase_)(void*);
  bool sealed_;
  std::string version_;
};

class SequenceType : public SerialType {
 public:
  using SerialType::SerialType;
  virtual const SerialType& ElementType() const = 0;
  virtual std::size_t Size(const void* sequence) const = 0;
  // Empties the sequence and fills it with n default elements.
  virtual void Resize(void* sequence, std::size_t n) const = 0;
  // Address of element i; null for packed containers (std::vector<bool>), whose elements are
  // leaves and go through WriteLeaf/ReadLeaf.
  virtual void* At(void* sequence, std::size_t index) const = 0;
  virtual void WriteLeaf(const void* sequence, std::size_t index, std::string& out) const = 0;
  virtual bool ReadLeaf(void* sequence, std::size_t index, const JsonScalar& scalar) const = 0;
};

class DictionaryType : public SerialType {
 public:
  using SerialType::SerialType;
  virtual const LeafType& KeyType() const = 0;
  virtual const SerialType& ValueType() const = 0;
  virtual void Entries(const void* dictionary, std::vector<std::pair<const void*, const void*>>& out) const = 0;
  virtual void Clear(void* dictionary) const = 0;
  // Inserts the key read from the scalar with a default value (an existing entry is reset) and
  // returns the value's address; null when the key cannot be read.
  virtual void* Insert(void* dictionary, const JsonScalar& key) const = 0;
};

class PointerType : public SerialType {
 public:
  PointerType(const RecordType& pointee, std::type_index cppType, bool weak);
  const RecordType& Pointee() const { return pointee_; }
  bool Weak() const { return weak_; }
  std::shared_ptr<void> Create() const override { return nullptr; }

  struct Target {
    void* object = nullptr;            // the complete object
    const RecordType* type = nullptr;  // its registered runtime type
  };
  virtual Target Get(const void* slot) const = 0;
  // Points the slot at an instance of a registered type; false when that type is not the
  // pointee or one derived from it.
  virtual bool Set(void* slot, const std::shared_ptr<void>& instance, const RecordType& type) const = 0;

 private:
  const RecordType& pointee_;
  bool weak_;
};

// The registry of types by full name and by C++ type. Types enter it when their descriptor is
// first made; every type that code serializes or casts to is made during start-up.
class SerialRegistry {
 public:
  static void Add(const SerialType& type);
  static const SerialType* Find(std::string_view fullName);
  static const RecordType* FindRecord(std::type_index cppType);
};

// The general-object slot's descriptor (defined with GeneralObject).
const SerialType& ObjectSlotType();

}  // namespace Game::GlobalComponent
