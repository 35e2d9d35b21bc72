/*
 * Applies switches to a scene object, and in some calls to its children or their components, once
 * a check has shown that the object is still there.
 */
#include "game/foundation/utils/Debug.h"

#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"

namespace Game::Character::Utils {

using namespace Engine;

void Debug::SetActive(GameObject* object, bool status) {
  // The Ref built from the raw pointer is the test for a missing object, so it has to come before
  // the first use of the pointer.
  if (Ref<GameObject>(object)) object->SetActive(status);
}

bool Debug::IsActive(const GameObject* object) { return Ref<const GameObject>(object) && object->ActiveSelf(); }

void Debug::SetActiveRecursively(GameObject* object, bool status) {
  if (!Ref<GameObject>(object)) return;
  Transform* t = object->transform();
  // Each call finishes its children before it sets its own flag, so the top object changes last.
  for (int i = 0; i < t->ChildCount(); ++i) SetActiveRecursively(t->GetChild(i)->gameObject(), status);
  object->SetActive(status);
}

void Debug::SetVisible(GameObject* object, bool status, bool includeInactive) {
  if (!Ref<GameObject>(object)) return;
  for (auto* r : object->GetComponentsInChildren<MeshRenderer>(includeInactive)) r->SetEnabled(status);
  for (auto* r : object->GetComponentsInChildren<SkinnedMeshRenderer>(includeInactive)) r->SetEnabled(status);
}

void Debug::EnableCollider(GameObject* object, bool status) {
  if (!Ref<GameObject>(object)) return;
  for (auto* c : object->GetComponentsInChildren<Collider>()) c->SetEnabled(status);
}

// The second argument has no effect.
void Debug::Destroy(Object* object, bool /*allowDestroyingAssets*/) {
  // Nothing here is an asset: templates keep their prototypes out of the scenes.
  if (object && object->IsAlive()) Engine::Destroy(object);
}

Vector3 Debug::GetCentroid(const GameObject* object) {
  if (!Ref<const GameObject>(object)) return Vector3::Zero();
  auto meshes = object->GetComponentsInChildren<MeshRenderer>();
  // The mean is unweighted: centres at x = 0, 0 and 6 give 2, however large each mesh is. Testing
  // for an empty list first keeps the division from a zero count.
  if (!meshes.empty()) {
    Vector3 sum;
    for (auto* r : meshes) sum += r->bounds().center;
    return sum / static_cast<float>(meshes.size());
  }
  if (auto* skinned = object->GetComponentInChildren<SkinnedMeshRenderer>()) return skinned->bounds().center;
  return object->transform()->Position();
}

void Debug::Assert(bool condition, std::string_view message) {
  // A debugger pause has nowhere to go in this engine; the error line is what remains of it.
  if (!condition) Engine::Log::Error("Assert! {0}", message);
}

}  // namespace Game::Character::Utils
