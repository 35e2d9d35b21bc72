#pragma once
// What the scene look-ups remember between calls: the answer of FindObjectOfType<T> for each type,
// kept until a component that could change it becomes findable (added, its object activated, or
// moved to another scene), so a scene without a T pays for one search, not one a call.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"

namespace Engine {

class Component;

namespace detail {

// One remembered answer, for a looked-up type and whether inactive objects count.
struct LookupSlot {
  bool (*matches)(const Component*) = nullptr;  // whether a component is of the looked-up type
  std::uint64_t worldId = 0;                    // the world the answer is for; 0 when there is none
  Ref<Component> component;                     // the answer's component; empty for "none"
  void* found = nullptr;                        // the same, as the looked-up type
  bool registered = false;
};

// Per exact component type: the slots whose type it is (a base or an interface counts), worked out
// the first time one of its components becomes findable after a slot registered.
struct ComponentTypeLookups {
  std::size_t tested = 0;
  std::vector<LookupSlot*> matching;
};

template <class T>
struct TypeLookupsOf {
  static inline ComponentTypeLookups record;
};

// Keeps an answer (found null for "none") for the world.
void RememberLookup(LookupSlot& slot, std::uint64_t worldId, Component* component, void* found);
// A component a search could find from now on: the answers of its types are forgotten.
void ForgetLookupsFor(ComponentTypeLookups& type, const Component& component);

}  // namespace detail
}  // namespace Engine
