/*
 * Builds a separate material on each call around one shader shared by name, so recolouring one
 * shape leaves the others alone.
 */
#include "game/foundation/utils/KitMaterials.h"

namespace Game::Character::Utils {

namespace {
constexpr const char* kVertexLit = "Legacy Shaders/VertexLit";
}

std::shared_ptr<Engine::Material> MakeVertexLitMaterial(Engine::Color color) {
  auto shader = Engine::Shader::Find(kVertexLit);
  // Registers only after a failed lookup, so later calls reuse the shader.
  if (!shader) {
    Engine::Shader::Defaults defaults;
    defaults.colors["_Color"] = Engine::Color::White();
    shader = Engine::Shader::Register(kVertexLit, Engine::RenderQueue::Geometry, defaults);
  }
  auto material = std::make_shared<Engine::Material>(shader);
  material->SetColor(color);
  return material;
}

}  // namespace Game::Character::Utils
