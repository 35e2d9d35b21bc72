#pragma once
// Stand-in until the shot visuals land: the scene's weapon-effects manager, which for now counts
// the tracers it is asked to draw.
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include "engine/core/math/Vector.h"

namespace Game::Weapons {

class WeaponManager : public Engine::Component {
 public:
  // The registered manager, else the first in the scene, else null.
  static WeaponManager* Instance();

  struct Trace {
    Engine::Vector3 from, direction;
    float length = 0;
  };
  std::vector<Trace> traces;

  void StartTraceSfx(Engine::Transform* muzzle, Engine::GameObject* tracer, Engine::Vector3 direction, float length);

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Game::Weapons
