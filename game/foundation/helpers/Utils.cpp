/*
 * Walks two transform hierarchies together, writing a node's local pose before descending to its
 * children, and searches by name only where pairing by index misses.
 */
#include "game/foundation/helpers/Utils.h"
#include "engine/core/World.h"

namespace Game::GlobalComponent {

using Engine::Transform;

namespace {

Transform* ChildNamed(const Transform* parent, const std::string& name) {
  for (int i = 0; i < parent->ChildCount(); ++i)
    if (Transform* c = parent->GetChild(i); c->Name() == name) return c;
  return nullptr;
}

}  // namespace

void Utils::CopyTransforms(const Transform* ethalon, Transform* subject) {
  if (!ethalon || !subject) return;
  subject->SetLocalPosition(ethalon->LocalPosition());
  subject->SetLocalRotation(ethalon->LocalRotation());
  subject->SetLocalScale(ethalon->LocalScale());
  for (int i = 0; i < ethalon->ChildCount(); ++i) {
    const Transform* from = ethalon->GetChild(i);
    Transform* to = i < subject->ChildCount() ? subject->GetChild(i) : nullptr;
    // With children A, B against B, A, index 0 holds B, so the search finds A at index 1. Among
    // equal names the first wins.
    if (!to || to->Name() != from->Name()) to = ChildNamed(subject, from->Name());
    if (to) CopyTransforms(from, to);
  }
}

}  // namespace Game::GlobalComponent
