#pragma once
// The shooting in the game scene: the faction relations, the aiming service with its crosshair and
// auto-aim toggle on the HUD, the Fire button, and a range beside the hero's start with two dummies
// on the "Character" layer, one of the Gang and one of the player's own side, whose health the
// range monitor logs with the ammo text.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Game::Character {
class HitEntity;
}
namespace Game::Weapons {
class WeaponController;
}

namespace Content {

// Logs "Range: <dummy> <health>, ..., ammo <text>" at info level whenever a dummy's health or the
// current gun's ammo changes.
class RangeMonitor : public Engine::Component {
 public:
  std::vector<Engine::Ref<Game::Character::HitEntity>> dummies;
  Engine::Ref<Game::Weapons::WeaponController> weaponController;
  void LateUpdate() override;

 private:
  // What the last line showed, as numbers, so a frame with no change builds no text.
  std::vector<int> shown_, now_;
};

void BuildShootingRange(Engine::GameObject* hero);

}  // namespace Content
