#pragma once
// Member names of registered enumerations (SOLVANE_ENUM), which double as stored keys.
#include <string>
#include <type_traits>
#include <vector>

#include "game/foundation/serialization/Serializable.h"

namespace Game::GlobalComponent {

// Every member name, in declaration order.
template <class E>
std::vector<std::string> MemberNames() {
  std::vector<std::string> names;
  for (const auto& member : SerialEnum<E>::Members()) names.emplace_back(member.first);
  return names;
}

// The first member with that value, or the number itself when no member has it.
template <class E>
std::string MemberName(E value) {
  for (const auto& member : SerialEnum<E>::Members()) {
    if (member.second == value) return member.first;
  }
  return std::to_string(static_cast<std::underlying_type_t<E>>(value));
}

}  // namespace Game::GlobalComponent
