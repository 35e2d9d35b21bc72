#include "content/scenes/Slab.h"

#include <memory>

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace Content {

namespace {

// Grey concrete, shared by every slab. The primitive's own material is white, which a face turned
// toward the sun (ambient and sun together light it 1.38 times) draws blown out.
const std::shared_ptr<Engine::Material>& SlabLook() {
  static const std::shared_ptr<Engine::Material> look = [] {
    auto m = Engine::Material::Create("Standard");
    m->SetName("Demo Concrete");
    m->SetColor(Engine::Color(0.55f, 0.55f, 0.53f, 1));
    return m;
  }();
  return look;
}

}  // namespace

Engine::GameObject* Slab(const std::string& name, Engine::Vector3 at, Engine::Vector3 size,
                         Engine::Quaternion rotation) {
  Engine::GameObject* go = Engine::CreatePrimitive(Engine::PrimitiveType::Cube);
  go->SetName(name);
  go->transform()->SetPositionAndRotation(at, rotation);
  go->transform()->SetLocalScale(size);
  go->GetComponent<Engine::MeshRenderer>()->SetSharedMaterial(SlabLook());
  go->AddComponent<Engine::BoxCollider>();
  return go;
}

}  // namespace Content
