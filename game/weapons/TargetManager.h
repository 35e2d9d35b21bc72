#pragma once
// Stand-in for the weapon aiming service until aiming and shot casting land: the single instance
// and the fields the camera, the player and the rope read.
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/math/Vector.h"

namespace Engine {
class Transform;
}

namespace Game::Weapons {

class TargetManager : public Engine::Component {
 public:
  // The registered service, else the first in the scene, else null.
  static TargetManager* instance();

  // Auto-aim switched on by the player, stored under "AutoAim".
  static bool UseAutoAim();
  static void SetUseAutoAim(bool on);

  Engine::Ref<Engine::Transform> AutoAimTarget;
  Engine::Vector3 TargetLocalOffset;
  Engine::Vector2 ropeAimPosition;
  Engine::LayerMask ShootingLayerMask = Engine::LayerMask(0xffffffffu);
  bool HideCrosshair = false;
  bool MoveCrosshair = false;
  bool ColorCrosshair = false;

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Game::Weapons
