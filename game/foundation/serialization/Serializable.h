#pragma once
// Makes serializable types of C++ types, and holds the one-line registrations.
//
// Written and read without any declaration: bool, the integer types, float, double,
// std::string, GeneralObject, std::vector<T> (stored as "T[]"), List<T>, Dictionary<K, V>,
// std::map<K, V> and std::shared_ptr / std::weak_ptr of registered records (the references
// that keep identity, "$id" and "$ref", and polymorphism, "$type"). Records and enumerations
// are registered:
//
//   struct Loadout {                       // in-class: may list private members too
//     std::vector<std::string> Active;
//     int Slots = 0;
//     SOLVANE_RECORD(Loadout, "Game.Shop.Loadout", Active, Slots);
//   };
//   struct Special : Loadout {             // the base's members are written after these
//     float Bonus = 0;
//     SOLVANE_RECORD_DERIVED(Special, Loadout, "Game.Shop.Special", Bonus);
//   };
//
// and at global scope, after the type:
//
//   SOLVANE_ENUM(Game::GlobalComponent::SystemSettingsList, "Game.GlobalComponent.SystemSettingsList",
//                QualityLevel, FarClipPlane, SoundVolume, MusicVolume, PerformanceDetected);
//   SOLVANE_FLAGS(Game::X::Mask, "Game.X.Mask", A, B, C);
//   SOLVANE_EXTERNAL_RECORD(glm::vec3, "Engine.Vector3", x, y, z);   // types you cannot edit
//
// A record declared `final` is sealed: a pointer slot of it never writes "$type". A record may
// declare a data version with SOLVANE_VERSION("2") beside its SOLVANE_RECORD; it is written as
// "$version". Records must be default-constructible to be read (abstract ones are written only).
// Cyclic graphs should hold their back links in std::weak_ptr, with an owner elsewhere (the
// road maps' top-level array): shared_ptr cycles never free.
#include "game/foundation/serialization/Collections.h"
#include "game/foundation/serialization/JsonText.h"
#include "game/foundation/serialization/NumberRules.h"
#include "game/foundation/serialization/SerialType.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Game::GlobalComponent {

class GeneralObject;

// The descriptor of T, made on first use.
template <class T>
const SerialType& TypeOf();
template <>
const SerialType& TypeOf<GeneralObject>();

template <class T>
bool RegisterType() {
  TypeOf<T>();
  return true;
}

// Specialised by SOLVANE_ENUM / SOLVANE_FLAGS and SOLVANE_EXTERNAL_RECORD.
template <class E>
struct SerialEnum;
template <class T>
struct SerialRecord;

// Reaches the registrations inside records, private ones included.
struct SerialAccess {
  // 1: the record's own registration; 2: only one inherited from a base; 3: external; 0: none.
  template <class T>
  static constexpr int RecordForm() {
    if constexpr (requires { typename T::SolvaneRecordSelf; }) {
      return std::is_same_v<typename T::SolvaneRecordSelf, T> ? 1 : 2;
    } else if constexpr (requires { SerialRecord<T>::Info(); }) {
      return 3;
    } else {
      return 0;
    }
  }
  template <class T>
  static RecordInfo Info() {
    RecordInfo info;
    if constexpr (RecordForm<T>() == 1) {
      info = T::SolvaneRecordInfo();
      if constexpr (requires { T::SolvaneDataVersion; }) info.version = T::SolvaneDataVersion;
    } else {
      info = SerialRecord<T>::Info();
    }
    return info;
  }
};

template <class R, auto Member>
void* MemberAddressOf(void* record) {
  return std::addressof(static_cast<R*>(record)->*Member);
}

template <class R, auto Member>
MemberInfo MakeMember(const char* name) {
  using M = std::remove_cvref_t<decltype(std::declval<R&>().*Member)>;
  return MemberInfo{name, &MemberAddressOf<R, Member>, &TypeOf<M>};
}

template <class D, class B>
void* UpcastRecord(void* record) {
  return static_cast<B*>(static_cast<D*>(record));
}

// ---- enumerations: member tables shared by every enumeration type

struct EnumTable {
  struct Member {
    std::string name;
    std::int64_t value;  // the underlying value's bits
  };
  std::vector<Member> members;
  std::vector<std::size_t> byValue;  // flag members in ascending unsigned value
  bool flags = false;
  bool isUnsigned = false;

  void Prepare();
  // The member names, or the number itself when no member (set of members) names it.
  void Write(std::int64_t bits, std::string& out) const;
  bool WritesName(std::int64_t bits) const;
  // Names joined by ","; every name must be a member's.
  bool ParseNames(std::string_view text, std::int64_t& bits) const;
};

namespace serial_detail {

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsWeakPtr : std::false_type {};
template <class T>
struct IsWeakPtr<std::weak_ptr<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<List<T>> : std::true_type {};
template <class T>
struct IsDictionary : std::false_type {};
template <class K, class V, class H>
struct IsDictionary<Dictionary<K, V, H>> : std::true_type {};
template <class T>
struct IsStdMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsStdMap<std::map<K, V, C, A>> : std::true_type {};

using number_rules::IsInteger;
template <class T>
inline constexpr bool IsPrimitive = std::is_same_v<T, bool> || IsInteger<T> || std::is_same_v<T, float> ||
                                    std::is_same_v<T, double> || std::is_same_v<T, std::string>;
template <class T>
inline constexpr bool IsEnum = std::is_enum_v<T>&& requires {
  SerialEnum<T>::Members();
};
template <class T>
inline constexpr bool IsLeafValue = IsPrimitive<T> || IsEnum<T>;
template <class T>
inline constexpr bool IsRecord = !IsPrimitive<T> && !std::is_enum_v<T> && std::is_class_v<T> &&
                                 (SerialAccess::RecordForm<T>() == 1 || SerialAccess::RecordForm<T>() == 3);

// ---- scalars into leaf values

inline bool ReadScalar(const JsonScalar& s, bool& out) {
  if (s.kind != JsonScalar::Kind::Boolean) return false;
  out = s.boolean;
  return true;
}

inline bool ReadScalar(const JsonScalar& s, std::string& out) {
  if (s.kind != JsonScalar::Kind::String) return false;
  out.assign(s.text);
  return true;
}

template <class T>
requires std::is_floating_point_v<T>
bool ReadScalar(const JsonScalar& s, T& out) {
  switch (s.kind) {
    case JsonScalar::Kind::Integer:
      out = static_cast<T>(s.integer);
      return true;
    case JsonScalar::Kind::Unsigned:
      out = static_cast<T>(s.unsignedValue);
      return true;
    case JsonScalar::Kind::Float:
      if constexpr (std::is_same_v<T, float>) {
        out = JsonText::NarrowToFloat(s.number);
      } else {
        out = static_cast<T>(s.number);
      }
      return true;
    default:
      return false;
  }
}

// Whole numbers must fit; fractions round to the nearest, ties to even.
template <class T>
requires IsInteger<T>
bool ReadScalar(const JsonScalar& s, T& out) {
  using L = std::numeric_limits<T>;
  switch (s.kind) {
    case JsonScalar::Kind::Integer:
      if constexpr (std::is_signed_v<T>) {
        if (s.integer < static_cast<std::int64_t>(L::min()) || s.integer > static_cast<std::int64_t>(L::max()))
          return false;
      } else {
        if (s.integer < 0 || static_cast<std::uint64_t>(s.integer) > static_cast<std::uint64_t>(L::max())) return false;
      }
      out = static_cast<T>(s.integer);
      return true;
    case JsonScalar::Kind::Unsigned:
      if (s.unsignedValue > static_cast<std::uint64_t>(L::max())) return false;
      out = static_cast<T>(s.unsignedValue);
      return true;
    case JsonScalar::Kind::Float:
      return number_rules::RoundToWhole(s.number, out);
    default:
      return false;
  }
}

template <class T>
const char* PrimitiveName() {
  if constexpr (std::is_same_v<T, bool>)
    return "System.Boolean";
  else if constexpr (std::is_same_v<T, float>)
    return "System.Single";
  else if constexpr (std::is_same_v<T, double>)
    return "System.Double";
  else if constexpr (std::is_same_v<T, std::string>)
    return "System.String";
  else if constexpr (sizeof(T) == 1)
    return std::is_signed_v<T> ? "System.SByte" : "System.Byte";
  else if constexpr (sizeof(T) == 2)
    return std::is_signed_v<T> ? "System.Int16" : "System.UInt16";
  else if constexpr (sizeof(T) == 4)
    return std::is_signed_v<T> ? "System.Int32" : "System.UInt32";
  else
    return std::is_signed_v<T> ? "System.Int64" : "System.UInt64";
}

// long and long long share "System.Int64"; the fixed-width type is the one read back.
template <class T>
constexpr int PrimitiveRank() {
  return (std::is_same_v<T, bool> || std::is_same_v<T, std::int8_t> || std::is_same_v<T, std::uint8_t> ||
          std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::uint16_t> || std::is_same_v<T, std::int32_t> ||
          std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::uint64_t> ||
          std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, std::string>)
             ? 0
             : 1;
}

template <class T>
class PrimitiveTypeOf final : public PrimitiveType {
 public:
  PrimitiveTypeOf() : PrimitiveType(TypeKind::Primitive, PrimitiveName<T>(), typeid(T), PrimitiveRank<T>()) {}
  std::shared_ptr<void> Create() const override { return std::make_shared<T>(); }

  void Write(const void* value, std::string& out) const override {
    const T& v = *static_cast<const T*>(value);
    if constexpr (std::is_same_v<T, bool>)
      out += v ? "true" : "false";
    else if constexpr (std::is_same_v<T, float>)
      JsonText::AppendFloat(out, v);
    else if constexpr (std::is_same_v<T, double>)
      JsonText::AppendDouble(out, v);
    else if constexpr (std::is_same_v<T, std::string>)
      JsonText::AppendString(out, v);
    else if constexpr (std::is_signed_v<T>)
      JsonText::AppendInteger(out, static_cast<std::int64_t>(v));
    else
      JsonText::AppendUnsigned(out, static_cast<std::uint64_t>(v));
  }
  bool WritesMemberName(const void* value) const override {
    if constexpr (std::is_same_v<T, std::string>) {
      return !JsonText::IsMetadataName(*static_cast<const std::string*>(value));
    } else {
      return false;
    }
  }
  bool Read(const JsonScalar& scalar, void* value) const override {
    return ReadScalar(scalar, *static_cast<T*>(value));
  }
  PrimitiveValue Value(const void* value) const override {
    const T& v = *static_cast<const T*>(value);
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string>)
      return v;
    else if constexpr (std::is_floating_point_v<T>)
      return static_cast<double>(v);
    else if constexpr (std::is_signed_v<T>)
      return static_cast<std::int64_t>(v);
    else
      return static_cast<std::uint64_t>(v);
  }
};

template <class E>
class EnumTypeOf final : public LeafType {
  using U = std::underlying_type_t<E>;

 public:
  EnumTypeOf() : LeafType(TypeKind::Enum, SerialEnum<E>::FullName, typeid(E)) {
    for (const auto& [name, value] : SerialEnum<E>::Members()) {
      table_.members.push_back({name, static_cast<std::int64_t>(static_cast<U>(value))});
    }
    table_.flags = SerialEnum<E>::Flags;
    table_.isUnsigned = std::is_unsigned_v<U>;
    table_.Prepare();
  }
  std::shared_ptr<void> Create() const override { return std::make_shared<E>(); }
  void Write(const void* value, std::string& out) const override { table_.Write(Bits(value), out); }
  bool WritesMemberName(const void* value) const override { return table_.WritesName(Bits(value)); }
  bool Read(const JsonScalar& scalar, void* value) const override {
    U u{};
    if (scalar.kind == JsonScalar::Kind::String) {
      std::int64_t bits = 0;
      if (!table_.ParseNames(scalar.text, bits)) return false;
      u = static_cast<U>(bits);
    } else if (!ReadScalar(scalar, u)) {
      return false;
    }
    *static_cast<E*>(value) = static_cast<E>(u);
    return true;
  }

 private:
  static std::int64_t Bits(const void* value) {
    return static_cast<std::int64_t>(static_cast<U>(*static_cast<const E*>(value)));
  }
  EnumTable table_;
};

template <class T>
class RecordTypeOf final : public RecordType {
 public:
  RecordTypeOf() : RecordType(SerialAccess::Info<T>(), typeid(T), std::is_final_v<T>) {}
  std::shared_ptr<void> Create() const override {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      return std::make_shared<T>();
    } else {
      return nullptr;
    }
  }
};

// The registered runtime type of an instance and its complete object.
template <class T>
PointerType::Target ResolveInstance(const T* raw) {
  if (!raw) return {};
  const auto& pointee = static_cast<const RecordType&>(TypeOf<T>());
  if constexpr (std::is_polymorphic_v<T>) {
    if (typeid(*raw) != typeid(T)) {
      const RecordType* actual = SerialRegistry::FindRecord(typeid(*raw));
      if (actual && actual->IsA(pointee)) return {const_cast<void*>(dynamic_cast<const void*>(raw)), actual};
    }
  }
  return {const_cast<void*>(static_cast<const void*>(raw)), &pointee};
}

template <class P>
class PointerTypeOf final : public PointerType {
  using T = typename P::element_type;
  static_assert(IsRecord<std::remove_cv_t<T>>,
                "shared_ptr / weak_ptr slots must point to a registered record (SOLVANE_RECORD)");

 public:
  PointerTypeOf() : PointerType(static_cast<const RecordType&>(TypeOf<T>()), typeid(P), IsWeakPtr<P>::value) {}
  Target Get(const void* slot) const override {
    const P& p = *static_cast<const P*>(slot);
    if constexpr (IsWeakPtr<P>::value) {
      // The instance has another owner for as long as the graph is written.
      return ResolveInstance<T>(p.lock().get());
    } else {
      return ResolveInstance<T>(p.get());
    }
  }
  bool Set(void* slot, const std::shared_ptr<void>& instance, const RecordType& type) const override {
    void* part = type.UpcastTo(Pointee(), instance.get());
    if (!part) return false;
    *static_cast<P*>(slot) = std::shared_ptr<T>(instance, static_cast<T*>(part));
    return true;
  }
};

template <class C>
class SequenceTypeOf final : public SequenceType {
  using E = typename C::value_type;
  static_assert(std::is_default_constructible_v<E>, "sequence elements must be default-constructible");

 public:
  SequenceTypeOf() : SequenceType(TypeKind::Sequence, Name(), typeid(C), Rank()) {}
  std::shared_ptr<void> Create() const override { return std::make_shared<C>(); }
  const SerialType& ElementType() const override { return TypeOf<E>(); }
  std::size_t Size(const void* sequence) const override { return static_cast<const C*>(sequence)->size(); }
  void Resize(void* sequence, std::size_t n) const override {
    C& c = *static_cast<C*>(sequence);
    c.clear();
    c.resize(n);
  }
  void* At(void* sequence, std::size_t index) const override {
    if constexpr (std::is_same_v<E, bool>) {
      return nullptr;
    } else {
      return std::addressof((*static_cast<C*>(sequence))[index]);
    }
  }
  void WriteLeaf(const void* sequence, std::size_t index, std::string& out) const override {
    if constexpr (IsLeafValue<E>) {
      const C& c = *static_cast<const C*>(sequence);
      if constexpr (std::is_same_v<E, bool>) {
        const bool value = c[index];
        Leaf().Write(&value, out);
      } else {
        Leaf().Write(std::addressof(c[index]), out);
      }
    }
  }
  bool ReadLeaf(void* sequence, std::size_t index, const JsonScalar& scalar) const override {
    if constexpr (IsLeafValue<E>) {
      E value{};
      if (!Leaf().Read(scalar, &value)) return false;
      (*static_cast<C*>(sequence))[index] = std::move(value);
      return true;
    } else {
      return false;
    }
  }

 private:
  static const LeafType& Leaf() { return static_cast<const LeafType&>(TypeOf<E>()); }
  static std::string Name() {
    const std::string& element = TypeOf<E>().FullName();
    if constexpr (IsList<C>::value) {
      return "System.Collections.Generic.List`1[[" + element + "]]";
    } else {
      return element + "[]";
    }
  }
  // Records held by value share the name of records held by reference; the latter win.
  static int Rank() {
    const SerialType& e = TypeOf<E>();
    return e.NameRank() + (e.Kind() == TypeKind::Record ? 1 : 0);
  }
};

template <class D>
class DictionaryTypeOf final : public DictionaryType {
  using K = typename D::key_type;
  using V = typename D::mapped_type;
  static_assert(IsLeafValue<K>, "dictionary keys must be primitives, strings or registered enumerations");
  static_assert(std::is_default_constructible_v<V>, "dictionary values must be default-constructible");

 public:
  DictionaryTypeOf() : DictionaryType(TypeKind::Dictionary, Name(), typeid(D), Rank()) {}
  std::shared_ptr<void> Create() const override { return std::make_shared<D>(); }
  const LeafType& KeyType() const override { return static_cast<const LeafType&>(TypeOf<K>()); }
  const SerialType& ValueType() const override { return TypeOf<V>(); }
  void Entries(const void* dictionary, std::vector<std::pair<const void*, const void*>>& out) const override {
    for (const auto& entry : *static_cast<const D*>(dictionary)) {
      out.emplace_back(std::addressof(entry.first), std::addressof(entry.second));
    }
  }
  void Clear(void* dictionary) const override { static_cast<D*>(dictionary)->clear(); }
  void* Insert(void* dictionary, const JsonScalar& key) const override {
    K k{};
    if (!KeyType().Read(key, &k)) return nullptr;
    auto [it, inserted] = static_cast<D*>(dictionary)->try_emplace(std::move(k));
    if (!inserted) it->second = V{};
    return std::addressof(it->second);
  }

 private:
  static std::string Name() {
    const std::string args = "[[" + TypeOf<K>().FullName() + "],[" + TypeOf<V>().FullName() + "]]";
    if constexpr (IsDictionary<D>::value) {
      return "System.Collections.Generic.Dictionary`2" + args;
    } else {
      return "System.Collections.Generic.SortedDictionary`2" + args;
    }
  }
  static int Rank() {
    const SerialType& v = TypeOf<V>();
    return TypeOf<K>().NameRank() + v.NameRank() + (v.Kind() == TypeKind::Record ? 1 : 0);
  }
};

template <class T>
const SerialType& MakeType() {
  const SerialType* type = nullptr;
  if constexpr (IsPrimitive<T>) {
    type = new PrimitiveTypeOf<T>();
  } else if constexpr (std::is_enum_v<T>) {
    static_assert(IsEnum<T>, "register the enumeration with SOLVANE_ENUM or SOLVANE_FLAGS");
    type = new EnumTypeOf<T>();
  } else if constexpr (IsSharedPtr<T>::value || IsWeakPtr<T>::value) {
    type = new PointerTypeOf<T>();
  } else if constexpr (IsVector<T>::value || IsList<T>::value) {
    type = new SequenceTypeOf<T>();
  } else if constexpr (IsDictionary<T>::value || IsStdMap<T>::value) {
    type = new DictionaryTypeOf<T>();
  } else {
    constexpr int form = SerialAccess::RecordForm<T>();
    static_assert(form != 2, "a derived record needs its own SOLVANE_RECORD_DERIVED");
    static_assert(form != 0, "not serializable: register the type with SOLVANE_RECORD or SOLVANE_EXTERNAL_RECORD");
    type = new RecordTypeOf<T>();
  }
  // Descriptors live for the whole run: texts may still be written during static destruction.
  SerialRegistry::Add(*type);
  return *type;
}

// Every type that code names is made during start-up, so that names in texts read before the
// first use of their type are found.
template <class T>
inline const bool autoRegistered = RegisterType<T>();

}  // namespace serial_detail

template <class T>
const SerialType& TypeOf() {
  using U = std::remove_cv_t<T>;
  if constexpr (!std::is_same_v<T, U>) {
    return TypeOf<U>();
  } else {
    static const SerialType& type = serial_detail::MakeType<U>();
    static_cast<void>(&serial_detail::autoRegistered<U>);
    return type;
  }
}

}  // namespace Game::GlobalComponent

// ---- registration macros

#define SOLVANE_PARENS_ ()
#define SOLVANE_EXPAND_(...) SOLVANE_EXPAND3_(SOLVANE_EXPAND3_(SOLVANE_EXPAND3_(SOLVANE_EXPAND3_(__VA_ARGS__))))
#define SOLVANE_EXPAND3_(...) SOLVANE_EXPAND2_(SOLVANE_EXPAND2_(SOLVANE_EXPAND2_(SOLVANE_EXPAND2_(__VA_ARGS__))))
#define SOLVANE_EXPAND2_(...) SOLVANE_EXPAND1_(SOLVANE_EXPAND1_(SOLVANE_EXPAND1_(SOLVANE_EXPAND1_(__VA_ARGS__))))
#define SOLVANE_EXPAND1_(...) __VA_ARGS__
#define SOLVANE_FOR_EACH_(macro, ...) __VA_OPT__(SOLVANE_EXPAND_(SOLVANE_FOR_EACH_STEP_(macro, __VA_ARGS__)))
#define SOLVANE_FOR_EACH_STEP_(macro, first, ...) \
  macro(first) __VA_OPT__(SOLVANE_FOR_EACH_AGAIN_ SOLVANE_PARENS_(macro, __VA_ARGS__))
#define SOLVANE_FOR_EACH_AGAIN_() SOLVANE_FOR_EACH_STEP_

#define SOLVANE_MEMBER_(m) ::Game::GlobalComponent::MakeMember<SolvaneSelf, &SolvaneSelf::m>(#m),
#define SOLVANE_ENUM_MEMBER_(m) {#m, SolvaneSelf::m},

#define SOLVANE_RECORD_BODY_(Type, FullName, BaseOf, ToBase, ...)                             \
  friend struct ::Game::GlobalComponent::SerialAccess;                                        \
  using SolvaneRecordSelf = Type;                                                             \
  static ::Game::GlobalComponent::RecordInfo SolvaneRecordInfo() {                            \
    using SolvaneSelf = Type;                                                                 \
    return {FullName, {SOLVANE_FOR_EACH_(SOLVANE_MEMBER_, __VA_ARGS__)}, BaseOf, ToBase, {}}; \
  }                                                                                           \
  static inline const bool solvaneRegistered_ = ::Game::GlobalComponent::RegisterType<Type>()

// Inside the record: its full name and its serialized members in declaration order.
#define SOLVANE_RECORD(Type, FullName, ...) SOLVANE_RECORD_BODY_(Type, FullName, nullptr, nullptr, __VA_ARGS__)
// Inside a record derived from a registered one; the base's members follow these.
#define SOLVANE_RECORD_DERIVED(Type, BaseType, FullName, ...)                      \
  SOLVANE_RECORD_BODY_(Type, FullName, &::Game::GlobalComponent::TypeOf<BaseType>, \
                       (&::Game::GlobalComponent::UpcastRecord<Type, BaseType>), __VA_ARGS__)
// Inside a record, beside SOLVANE_RECORD: the data version written as "$version".
#define SOLVANE_VERSION(Version) static constexpr const char* SolvaneDataVersion = Version

// At global scope: a record type that cannot carry the in-class form (public members only).
#define SOLVANE_EXTERNAL_RECORD(Type, FullName, ...)                                              \
  template <>                                                                                     \
  struct Game::GlobalComponent::SerialRecord<Type> {                                              \
    static ::Game::GlobalComponent::RecordInfo Info() {                                           \
      using SolvaneSelf = Type;                                                                   \
      return {FullName, {SOLVANE_FOR_EACH_(SOLVANE_MEMBER_, __VA_ARGS__)}, nullptr, nullptr, {}}; \
    }                                                                                             \
  }

#define SOLVANE_ENUM_BODY_(Type, FullNameText, IsFlags, ...)         \
  template <>                                                        \
  struct Game::GlobalComponent::SerialEnum<Type> {                   \
    static constexpr const char* FullName = FullNameText;            \
    static constexpr bool Flags = IsFlags;                           \
    static std::vector<std::pair<const char*, Type>> Members() {     \
      using SolvaneSelf = Type;                                      \
      return {SOLVANE_FOR_EACH_(SOLVANE_ENUM_MEMBER_, __VA_ARGS__)}; \
    }                                                                \
  }

// At global scope: an enumeration, written by its member names.
#define SOLVANE_ENUM(Type, FullName, ...) SOLVANE_ENUM_BODY_(Type, FullName, false, __VA_ARGS__)
// At global scope: a set of flags, written as the names of its set members joined by ",".
#define SOLVANE_FLAGS(Type, FullName, ...) SOLVANE_ENUM_BODY_(Type, FullName, true, __VA_ARGS__)
