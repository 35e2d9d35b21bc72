/*
 * Describes records as one flat member list that includes inherited members, and keeps the
 * process-wide lookup of descriptors by name and by C++ type. The list is built once, in the
 * constructor, with the upcasts needed to reach each inherited member; address lookups replay
 * them. The registry stores plain pointers under one mutex and hands them out after unlocking, so
 * a descriptor must outlive its use.
 */
#include "game/foundation/serialization/SerialType.h"

#include <functional>
#include <map>
#include <mutex>
#include <unordered_map>

namespace Game::GlobalComponent {

SerialType::SerialType(TypeKind kind, std::string fullName, std::type_index cppType, int nameRank)
    : kind_(kind), fullName_(std::move(fullName)), cppType_(cppType), nameRank_(nameRank) {}

RecordType::RecordType(RecordInfo info, std::type_index cppType, bool sealed)
    : SerialType(TypeKind::Record, std::move(info.fullName), cppType),
      base_(info.base),
      toBase_(info.toBase),
      sealed_(sealed),
      version_(std::move(info.version)) {
  members_.reserve(info.members.size());
  for (auto& m : info.members) members_.push_back({std::move(m), {}});
  // The base is made first; it never needs this type, so this cannot loop.
  if (const RecordType* base = Base()) {
    for (std::size_t i = 0; i < base->members_.size(); ++i) {
      Flat flat = base->members_[i];
      // The base's path starts at the base, so the step to it must come first. For C over B over
      // A, a member of A has the path B to A in B, and C to B, B to A in C.
      flat.path.insert(flat.path.begin(), toBase_);
      members_.push_back(std::move(flat));
    }
  }
}

void* RecordType::MemberAddress(void* record, std::size_t index) const {
  const Flat& m = members_[index];
  // Each upcast may shift the address, so record must point to an object of exactly this type.
  for (auto* step : m.path) record = step(record);
  return m.info.address(record);
}

std::ptrdiff_t RecordType::FindMember(std::string_view name, std::size_t hint) const {
  // A hint past the end or on another name just falls back to the full scan, which finds an own
  // member before a base member of the same name.
  if (hint < members_.size() && members_[hint].info.name == name) return static_cast<std::ptrdiff_t>(hint);
  for (std::size_t i = 0; i < members_.size(); ++i) {
    if (members_[i].info.name == name) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

const RecordType* RecordType::Base() const {
  if (!base_) return nullptr;
  return static_cast<const RecordType*>(&base_());
}

bool RecordType::IsA(const SerialType& other) const {
  for (const RecordType* t = this; t; t = t->Base()) {
    // Compared by address, so each type needs a single descriptor.
    if (t == &other) return true;
  }
  return false;
}

void* RecordType::UpcastTo(const SerialType& target, void* record) const {
  for (const RecordType* t = this; t; t = t->Base()) {
    if (t == &target) return record;
    // The top of the chain was reached without meeting the target.
    if (!t->toBase_) break;
    record = t->toBase_(record);
  }
  return nullptr;
}

// Shares its pointee's full name, which is why the registry must keep pointers out of the name
// table.
PointerType::PointerType(const RecordType& pointee, std::type_index cppType, bool weak)
    : SerialType(TypeKind::Pointer, pointee.FullName(), cppType), pointee_(pointee), weak_(weak) {}

namespace {

struct Registry {
  std::mutex mutex;
  // The transparent comparison lets Find search with a string_view without building a string.
  std::map<std::string, const SerialType*, std::less<>> byName;
  std::unordered_map<std::type_index, const RecordType*> records;
};

Registry& TheRegistry() {
  // Never destroyed: code that serializes during static destruction still finds its types.
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

void SerialRegistry::Add(const SerialType& type) {
  auto& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  // Slots are not values of their own: a pointer is read back as its record, and nothing is
  // ever boxed as a general object.
  if (type.Kind() != TypeKind::Pointer && type.Kind() != TypeKind::Object) {
    auto [it, inserted] = r.byName.try_emplace(type.FullName(), &type);
    // On equal ranks the type added first stays.
    if (!inserted && type.NameRank() < it->second->NameRank()) it->second = &type;
  }
  if (type.Kind() == TypeKind::Record) {
    r.records.try_emplace(type.CppType(), static_cast<const RecordType*>(&type));
  }
}

const SerialType* SerialRegistry::Find(std::string_view fullName) {
  auto& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.byName.find(fullName);
  return it == r.byName.end() ? nullptr : it->second;
}

const RecordType* SerialRegistry::FindRecord(std::type_index cppType) {
  auto& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.records.find(cppType);
  return it == r.records.end() ? nullptr : it->second;
}

}  // namespace Game::GlobalComponent
