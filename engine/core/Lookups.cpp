#include "engine/core/Lookups.h"

#include "engine/core/Component.h"

namespace Engine::detail {
namespace {

std::vector<LookupSlot*>& Slots() {
  static std::vector<LookupSlot*> slots;
  return slots;
}

}  // namespace

void RememberLookup(LookupSlot& slot, std::uint64_t worldId, Component* component, void* found) {
  if (!slot.registered) {
    slot.registered = true;
    Slots().push_back(&slot);
  }
  slot.worldId = worldId;
  slot.component = component;
  slot.found = found;
}

void ForgetLookupsFor(ComponentTypeLookups& type, const Component& component) {
  const std::vector<LookupSlot*>& slots = Slots();
  // Slots registered since this type was last seen are tested once, on this component.
  while (type.tested < slots.size()) {
    LookupSlot* slot = slots[type.tested++];
    if (slot->matches(&component)) type.matching.push_back(slot);
  }
  for (LookupSlot* slot : type.matching) slot->worldId = 0;
}

}  // namespace Engine::detail
