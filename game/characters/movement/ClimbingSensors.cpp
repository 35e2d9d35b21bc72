/*
 * Turns the two raycasts into a wall or top-edge answer on each check and remembers the last
 * answer and its time, so that CheckWall can bridge a short loss of the wall.
 */
#include "game/characters/movement/ClimbingSensors.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"

namespace Game::Character::CharacterController {

void ClimbingSensors::CheckWall(bool& hasWall, bool& shouldClimbToTop) {
  const float now = Engine::Time::GameTime();
  if (now - lastCheckTime > ForgetAfter) prevHasWall = false;
  hasWall = shouldClimbToTop = false;
  if (disabled) {
    prevHasWall = false;
    return;
  }
  const Engine::Transform* along = playerTransform ? playerTransform.Get() : transform();
  const Engine::Vector3 forward = along->Forward();
  auto ray = [&](const Engine::Ref<Engine::Transform>& point) {
    const Engine::Transform* t = point.Get();
    return t && Engine::Physics::Raycast(t->Position(), forward, RaycastLength, HookLayerMask,
                                         Engine::QueryTriggerInteraction::Ignore);
  };
  const bool top = ray(TopPoint);
  const bool bottom = ray(BottomPoint);
  shouldClimbToTop = bottom && !top;
  hasWall = top && bottom;
  // With maxNoWallTick at 10, ten lost checks in a row still report a wall; the eleventh reports
  // none and sets the counter back to 0. shouldClimbToTop is not touched here, so both answers can
  // be true at once.
  if (!hasWall && prevHasWall) {
    if (timer < maxNoWallTick) {
      ++timer;
      hasWall = true;
    } else {
      timer = 0;
    }
  }
  prevHasWall = hasWall;
  lastCheckTime = now;
}

void ClimbingSensors::DisableSensorsForJumpOffTheWall() {
  disabled = true;
  Invoke("EnableSensors", disableTime, [this] { EnableSensors(); });
}

}  // namespace Game::Character::CharacterController
