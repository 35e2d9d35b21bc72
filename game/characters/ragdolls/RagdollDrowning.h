#pragma once
// Stand-in until the ragdoll wake-up lands: marks a ragdoll that sinks, with the water height it
// would float at. Floating and drowning the character come with it.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class Transform;
}

namespace Game::Character {

class RagdollDrowning : public Engine::Component {
 public:
  float waterHight = 0;
  Engine::Ref<Engine::Transform> hips;
  bool isInit = false;

  void Init(Engine::Transform* hipsTransform, float height) {
    hips = hipsTransform;
    waterHight = height;
    isInit = true;
  }
};

}  // namespace Game::Character
