/*
 * Converts enumeration values to JSON text and back through a table of member names. Prepare must
 * run after the members are filled in, because flags are named by walking the order it builds.
 * Write and WritesName share their lookups, so they agree on which values have names.
 */
#include "game/foundation/serialization/Serializable.h"

#include <algorithm>

namespace Game::GlobalComponent {

void EnumTable::Prepare() {
  byValue.resize(members.size());
  for (std::size_t i = 0; i < members.size(); ++i) byValue[i] = i;
  // Unsigned order puts a flag in the top bit last, not first as a negative number; equal values
  // keep declaration order.
  std::stable_sort(byValue.begin(), byValue.end(), [this](std::size_t a, std::size_t b) {
    return static_cast<std::uint64_t>(members[a].value) < static_cast<std::uint64_t>(members[b].value);
  });
}

namespace {

// For flags: the names of the members whose bits are all set, or nothing when some set bits
// belong to no member (the number is written then, so that no bit is lost).
bool FlagNames(const EnumTable& table, std::int64_t bits, std::string* names) {
  const auto value = static_cast<std::uint64_t>(bits);
  std::uint64_t covered = 0;
  for (std::size_t i : table.byValue) {
    const auto& m = table.members[i];
    const auto mv = static_cast<std::uint64_t>(m.value);
    // With members 1, 2 and 3, value 3 lists all three, while value 5 covers only 1 and fails.
    if (mv == 0 || (value & mv) != mv) continue;
    covered |= mv;
    if (names) {
      if (!names->empty()) *names += ',';
      *names += m.name;
    }
  }
  return covered == value;
}

const EnumTable::Member* NamedMember(const EnumTable& table, std::int64_t bits) {
  for (const auto& m : table.members) {
    // Among members with equal values, the first declared gives the name.
    if (m.value == bits) return &m;
  }
  return nullptr;
}

}  // namespace

void EnumTable::Write(std::int64_t bits, std::string& out) const {
  if (flags) {
    std::string names;
    if (FlagNames(*this, bits, &names)) {
      JsonText::AppendString(out, names);
      return;
    }
  } else if (const Member* m = NamedMember(*this, bits)) {
    JsonText::AppendString(out, m->name);
    return;
  }
  if (isUnsigned) {
    JsonText::AppendUnsigned(out, static_cast<std::uint64_t>(bits));
  } else {
    JsonText::AppendInteger(out, bits);
  }
}

bool EnumTable::WritesName(std::int64_t bits) const {
  return flags ? FlagNames(*this, bits, nullptr) : NamedMember(*this, bits) != nullptr;
}

bool EnumTable::ParseNames(std::string_view text, std::int64_t& bits) const {
  std::uint64_t value = 0;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view name = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    // Skipping empty pieces makes empty text parse to 0, matching the empty name list written for
    // flags of 0.
    if (name.empty()) continue;
    auto it = std::find_if(members.begin(), members.end(), [&](const Member& m) { return m.name == name; });
    // An unknown name leaves the caller's bits unchanged.
    if (it == members.end()) return false;
    value |= static_cast<std::uint64_t>(it->value);
  }
  bits = static_cast<std::int64_t>(value);
  return true;
}

}  // namespace Game::GlobalComponent
