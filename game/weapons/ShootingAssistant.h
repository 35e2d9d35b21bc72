#pragma once
// The hook on the ranged attack animation states: while the state plays and fire is held, it asks
// the character's weapon controller to fire, once per pass until the last tenth of the pass, and
// from then on at every step, the weapon's cooldown setting the rate.
#include "engine/animation/StateBehaviour.h"
#include "engine/core/Object.h"

namespace Game::Weapons {

class WeaponController;

class ShootingAssistant : public Engine::StateBehaviour {
 public:
  static constexpr const char* Name = "ShootingAssistant";

  Engine::Ref<WeaponController> weaponController;
  bool shooted = false;

  void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& info, int layerIndex) override;
  void OnStateUpdate(Engine::Animator& animator, const Engine::AnimatorStateInfo& info, int layerIndex) override;
};

}  // namespace Game::Weapons
