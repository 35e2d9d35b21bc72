#pragma once
// Stand-in until the shot visuals land: the scene's weapon-effects manager, which for now keeps
// the last tracers it was asked to draw.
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
  // The latest first-to-last, at most kKeptTraces.
  static constexpr std::size_t kKeptTraces = 64;
  std::vector<Trace> traces;

  void StartTraceSfx(Engine::Transform* muzzle, Engine::GameObject* tracer, Engine::Vector3 direction, float length);

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Game::Weapons
