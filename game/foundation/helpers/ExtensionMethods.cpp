#include "game/foundation/helpers/ExtensionMethods.h"

void ExtensionMethods::DestroyChildrens(Engine::Transform* transform) {
  if (!Engine::Ref<Engine::Transform>(transform)) return;
  // Detached first, so a list rebuilt in the same frame does not count the old rows.
  for (int i = transform->ChildCount() - 1; i >= 0; --i) {
    Engine::Transform* child = transform->GetChild(i);
    child->SetParent(nullptr);
    Engine::Destroy(child->gameObject());
  }
}
