#pragma once
// Stand-in until the player hub's model switching lands: the one player model, which is both the
// current and the default one.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class AnimationController;

namespace Game::Weapons {
class WeaponController;
}

namespace Game::Character {

class Player;

class PlayerManager : public Engine::Component {
 public:
  Engine::Ref<Character::Player> Player;
  Engine::Ref<Weapons::WeaponController> WeaponController;
  Engine::Ref<::AnimationController> AnimationController;

  // The registered manager, else the first in the scene, else null.
  static PlayerManager* Instance();

  Character::Player* DefaulPlayer() const { return Player.Get(); }
  Character::Player* CurrentPlayer() const { return Player.Get(); }
  ::AnimationController* CurrentAnimationController() const { return AnimationController.Get(); }
  // The weapon controller's current weapon is a ranged one that is recharging.
  bool WeaponIsRecharging() const;
  // The current movement controller is in its get-in or get-out state.
  bool IsGettingInOrOut() const;
  Weapons::WeaponController* DefaultWeaponController() const { return WeaponController.Get(); }
  ::AnimationController* DefaulAnimationController() const { return AnimationController.Get(); }

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Game::Character
