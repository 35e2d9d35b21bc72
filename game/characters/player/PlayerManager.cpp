/*
 * Keeps this manager registered for scene-wide lookup between Awake and OnDestroy, and answers
 * weapon and movement queries from the references it holds, giving false when the needed reference
 * is empty.
 */
#include "game/characters/player/PlayerManager.h"

#include "engine/core/Singleton.h"
#include "game/characters/movement/AnimationController.h"
#include "game/characters/player/Player.h"
#include "game/weapons/RangedWeapon.h"
#include "game/weapons/WeaponController.h"

namespace Game::Character {

namespace {
using Registry = Engine::SceneSingleton<PlayerManager>;
}

PlayerManager* PlayerManager::Instance() { return Registry::Find(); }

bool PlayerManager::WeaponIsRecharging() const {
  const Weapons::WeaponController* weapons = WeaponController.Get();
  // The cast gives null both for no weapon and for one that is not ranged, so either counts as not
  // recharging.
  const auto* gun = weapons ? dynamic_cast<const Weapons::RangedWeapon*>(weapons->CurrentWeapon()) : nullptr;
  return gun && gun->IsRecharging;
}

bool PlayerManager::IsGettingInOrOut() const {
  const ::AnimationController* ac = AnimationController.Get();
  return ac && ac->IsGettingInOrOut();
}

void PlayerManager::Awake() { Registry::Register(this); }
void PlayerManager::OnDestroy() { Registry::Unregister(this); }

}  // namespace Game::Character
