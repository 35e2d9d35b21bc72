#pragma once
// The wall climb's two short rays along the character's forward, one at chest height and one
// lower: both hitting is a wall, only the lower one hitting is the top edge. A lost wall is kept for
// a few checks so a seam or a window does not drop the character off.
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Object.h"

namespace Engine {
class Transform;
}

namespace Game::Character::CharacterController {

class ClimbingSensors : public Engine::Component {
 public:
  // Longer than this between checks and the last result is forgotten.
  static constexpr float ForgetAfter = 0.5f;

  float RaycastLength = 1;
  bool DrawDebug = false;
  Engine::Ref<Engine::Transform> TopPoint;
  Engine::Ref<Engine::Transform> BottomPoint;
  Engine::Ref<Engine::Transform> playerTransform;
  Engine::LayerMask HookLayerMask;
  bool prevHasWall = false;
  // Grace checks used; not reset by successful checks, only when it runs out.
  int timer = 0;
  int maxNoWallTick = 10;
  bool disabled = false;
  float disableTime = 1;
  float lastCheckTime = -1000;

  void CheckWall(bool& hasWall, bool& shouldClimbToTop);
  // Off for disableTime, so a character that jumped off does not stick to the same wall at once.
  void DisableSensorsForJumpOffTheWall();
  void EnableSensors() { disabled = false; }
};

}  // namespace Game::Character::CharacterController
