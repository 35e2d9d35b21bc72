#include "content/scenes/PlaceholderLooks.h"

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"

namespace Content {
namespace {

using namespace Engine;

std::shared_ptr<Material> Paint(Color c) {
  auto m = Material::Create("Standard");
  m->SetColor(c);
  return m;
}

GameObject* Look(GameObject* owner, PrimitiveType type, Vector3 centre, Vector3 size,
                 const std::shared_ptr<Material>& m) {
  GameObject* look = CreatePrimitive(type, owner ? owner->transform() : nullptr);
  look->SetName(owner ? owner->Name() + "Look" : "Look");
  look->transform()->SetLocalPosition(centre);
  look->transform()->SetLocalScale(size);
  look->GetComponent<MeshRenderer>()->SetSharedMaterial(m);
  return look;
}

}  // namespace

void AddPlaceholderLooks(Scene& scene) {
  std::vector<GameObject*> objects;
  scene.ForEachObject([&](GameObject* go) { objects.push_back(go); });

  auto crate = Paint(Color(0.72f, 0.52f, 0.3f)), ball = Paint(Color(0.85f, 0.2f, 0.2f));
  auto concrete = Paint(Color(0.55f, 0.56f, 0.58f)), grass = Paint(Color(0.33f, 0.5f, 0.27f));
  auto hero = Paint(Color(0.15f, 0.35f, 0.85f)), walker = Paint(Color(0.9f, 0.6f, 0.15f));
  const Color buildings[4] = {{0.78f, 0.74f, 0.66f}, {0.55f, 0.62f, 0.7f}, {0.7f, 0.45f, 0.38f}, {0.6f, 0.66f, 0.5f}};
  int block = 0;
  for (GameObject* go : objects) {
    if (go->GetComponent<Renderer>()) continue;
    const std::string& name = go->Name();
    if (auto* box = go->GetComponent<BoxCollider>()) {
      const Vector3 s = box->Size();
      Look(go, PrimitiveType::Cube, box->Center(), s, s.x * s.z > 100 ? concrete : crate);
    } else if (auto* sphere = go->GetComponent<SphereCollider>()) {
      const float d = sphere->Radius() * 2;
      Look(go, PrimitiveType::Sphere, sphere->Center(), {d, d, d}, ball);
    } else if (name == "Hero") {
      Look(go, PrimitiveType::Capsule, {0, 1, 0}, {0.8f, 0.9f, 0.8f}, hero);
    } else if (name.rfind("Walker", 0) == 0) {
      Look(go, PrimitiveType::Capsule, {0, 0.9f, 0}, {0.7f, 0.85f, 0.7f}, walker);
    } else if (name.rfind("Block", 0) == 0) {
      const float h = 10.0f + 6.0f * static_cast<float>(block);
      Look(go, PrimitiveType::Cube, {0, h * 0.5f, 0}, {8, h, 8}, Paint(buildings[block % 4]));
      ++block;
    }
  }
  // A ground under the streets, a little below the yard's floor so the two never flicker.
  Look(nullptr, PrimitiveType::Plane, {0, -0.03f, 0}, {30, 1, 30}, grass)->SetName("Ground");
  GameObject* sun = GameObject::Create("Sun");
  sun->transform()->SetRotation(Quaternion::Euler(50, -30, 0));
  auto* light = sun->AddComponent<Light>();
  light->SetType(LightType::Directional);
  light->SetColor(Color(1, 0.96f, 0.88f));
  light->SetIntensity(1.0f);
}

}  // namespace Content
