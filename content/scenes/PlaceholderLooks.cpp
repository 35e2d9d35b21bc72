/*
 * Gives a visible shape to scene objects that have none. A snapshot of the scene is walked once,
 * and each object goes through the same tests in order: one with a renderer of its own, or one
 * belonging to a vehicle, is passed over. After that the name picks the walkers and the patrol
 * agent, and a place under the yard's root picks the props. Yard shapes take their centre and size
 * from the collider, so what is seen matches what is hit.
 */
#include "content/scenes/PlaceholderLooks.h"

#include <string>
#include <vector>

#include "content/templates/Mannequin.h"
#include "engine/animation/AnimationLibrary.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "game/vehicles/DrivableVehicle.h"

namespace Content {
namespace {

using namespace Engine;

std::shared_ptr<Material> Paint(Color c) {
  auto m = Material::Create("Standard");
  m->SetColor(c);
  return m;
}

// The shape is a child of its owner, so it follows the body, and it takes the owner's layer so
// that layer culling treats both alike.
void Look(GameObject* owner, PrimitiveType type, Vector3 centre, Vector3 size, const std::shared_ptr<Material>& m) {
  GameObject* look = CreatePrimitive(type, owner->transform());
  look->SetName(owner->Name() + "Look");
  look->SetLayer(owner->Layer());
  look->transform()->SetLocalPosition(centre);
  look->transform()->SetLocalScale(size);
  look->GetComponent<MeshRenderer>()->SetSharedMaterial(m);
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The walk starts at the object itself, so the yard's root counts as inside too.
bool InYard(const GameObject* go) {
  for (const Transform* t = go->transform(); t; t = t->Parent())
    if (t->gameObject()->Name() == "PhysicsYard") return true;
  return false;
}

}  // namespace

void AddPlaceholderLooks(Scene& scene) {
  std::vector<GameObject*> objects;
  // Gathered before anything is built, so the shapes added below are not visited in turn.
  scene.ForEachObject([&](GameObject* go) { objects.push_back(go); });

  auto crate = Paint(Color(0.72f, 0.52f, 0.3f)), ball = Paint(Color(0.85f, 0.2f, 0.2f));
  auto concrete = Paint(Color(0.55f, 0.56f, 0.58f));
  auto guard = Paint(Color(0.25f, 0.25f, 0.3f));
  const auto rig = AnimationLibrary::GetAvatar("humanoid");
  for (GameObject* go : objects) {
    if (go->GetComponent<Renderer>()) continue;
    if (go->GetComponentInParent<Game::Vehicle::DrivableVehicle>(true)) continue;  // cars bring their own looks
    const std::string& name = go->Name();
    if (StartsWith(name, "Walker")) {
      // The pedestrians stand as the mannequin in their own colours (without a rig, the library has
      // logged why).
      if (rig) BuildMannequin(*rig, go->transform(), kPedestrianPalette);
    } else if (name == "PatrolAgent") {
      Look(go, PrimitiveType::Capsule, {0, 0.9f, 0}, {0.7f, 0.9f, 0.7f}, guard);
    } else if (InYard(go)) {
      if (auto* box = go->GetComponent<BoxCollider>()) {
        // The footprint x * z sorts the boxes: the 80 by 80 floor gives 6400 and gets no look, the
        // 1 by 40 wall gives 40 and is concrete, a 0.8 m crate gives 0.64 and takes the crate
        // paint.
        const Vector3 s = box->Size();
        // The yard's floor lies on the city's own ground.
        if (s.x * s.z <= 1000) Look(go, PrimitiveType::Cube, box->Center(), s, s.x * s.z > 20 ? concrete : crate);
      } else if (auto* sphere = go->GetComponent<SphereCollider>()) {
        const float d = sphere->Radius() * 2;
        Look(go, PrimitiveType::Sphere, sphere->Center(), {d, d, d}, ball);
      }
    }
  }
}

}  // namespace Content
