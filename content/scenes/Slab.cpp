#include "content/scenes/Slab.h"

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"

namespace Content {

Engine::GameObject* Slab(const std::string& name, Engine::Vector3 at, Engine::Vector3 size,
                         Engine::Quaternion rotation) {
  Engine::GameObject* go = Engine::CreatePrimitive(Engine::PrimitiveType::Cube);
  go->SetName(name);
  go->transform()->SetPositionAndRotation(at, rotation);
  go->transform()->SetLocalScale(size);
  go->AddComponent<Engine::BoxCollider>();
  return go;
}

}  // namespace Content
