#pragma once
// The plain lit material that the kit's debug shapes are drawn with.
#include <memory>

#include "engine/render/Material.h"

namespace Game::Character::Utils {

// A new material of the simple vertex-lit shader, registered on first use.
std::shared_ptr<Engine::Material> MakeVertexLitMaterial(Engine::Color color);

}  // namespace Game::Character::Utils
