#pragma once
// A trigger zone where, while the player stands in it, traffic considers its transformer cars on
// every spawn attempt.
#include "engine/core/Component.h"

namespace Game::Traffic {

class FastSpawnArea : public Engine::Component {
 public:
  // Logs every collider that stays in the zone.
  bool DebugLog = false;

  // The window after the last contact during which the player still counts as in an area.
  static constexpr float dt = 1;

  // False until the player first touches an area in this world; then true while less than a
  // second has passed since the last contact.
  static bool PlayerInArea();

 protected:
  void OnTriggerStay(Engine::Collider& other) override;
};

}  // namespace Game::Traffic
