/*
 * Turns a playing attack animation into calls to the WeaponController found on or above the
 * animator. Entering the state finds that controller, matches the animation speed to the weapon
 * and clears the shooted flag. Each update then reads the fire input and uses the flag to limit
 * how often the weapon is asked.
 */
#include "game/weapons/ShootingAssistant.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/camera/input/InputManager.h"
#include "game/weapons/WeaponController.h"

namespace Game::Weapons {

namespace {
// Controllers name their states' hooks; the name must be known before any controller is read.
[[maybe_unused]] const bool registered = [] {
  Engine::StateBehaviours::Register<ShootingAssistant>(ShootingAssistant::Name);
  return true;
}();
}  // namespace

void ShootingAssistant::OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo&, int) {
  if (!weaponController) {
    weaponController = animator.GetComponent<WeaponController>();
    if (!weaponController) weaponController = animator.GetComponentInParent<WeaponController>();
    if (!weaponController) Engine::Log::Error("Can't find WeaponController");
  }
  // An AttackDelay of 0.25 sets the speed to 4; a delay of 0 or less leaves the parameter as it
  // was.
  if (WeaponController* wc = weaponController.Get())
    if (const Weapon* w = wc->CurrentWeapon(); w && w->AttackDelay > 0)
      animator.SetFloat("ShootSpeed", 1 / w->AttackDelay);
  shooted = false;
}

void ShootingAssistant::OnStateUpdate(Engine::Animator&, const Engine::AnimatorStateInfo& info, int) {
  if (Engine::Time::TimeScale() == 0) return;
  if (!shooted) {
    WeaponController* wc = weaponController.Get();
    if (wc && Character::Input::InputManager::Instance().GetInput(Character::Input::InputType::Fire, false))
      wc->AttackWithWeapon();
    // Set even if fire was not held, so pressing it mid-pass waits until the flag clears.
    shooted = true;
  }
  if (info.normalizedTime > 0.9f) shooted = false;
}

}  // namespace Game::Weapons
