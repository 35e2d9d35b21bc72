#pragma once
// A solid box of the demo scenes: a cube of the given size with a box collider.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector.h"

namespace Content {

Engine::GameObject* Slab(const std::string& name, Engine::Vector3 at, Engine::Vector3 size,
                         Engine::Quaternion rotation = Engine::Quaternion::Identity());

}  // namespace Content
