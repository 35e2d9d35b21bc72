#pragma once
// The movement machine's states and the attack states that it hands to the animator.

namespace Game::Character::CharacterController {

enum class AnimState {
  Move = 0,
  MoveAim = 1,
  Crouch = 2,
  Death = 3,
  Obstacle = 4,  // vaulting a low obstacle
  Jump = 5,
  WallClimb = 6,
  GetInOutVehicle = 7,
  Fly = 8,     // super-flight
  FlyAim = 9,  // aiming while super-flying
};

// Passed to the animator as the melee move number.
enum class MeleeAttackState {
  None = -2,
  Idle = -1,
  PunchLeft1 = 0,
  PunchLeft2 = 1,
  PunchLeft3 = 2,
  PunchRight1 = 3,
  PunchRight2 = 4,
  PunchRight3 = 5,
  PunchRight4 = 6,
  StabRight1 = 20,
  StabRight2 = 21,
  StabRight3 = 22,
  DoubleArmHit1 = 30,
  DoubleArmHit2 = 31,
  DoubleArmHit3 = 32,
  BattleAxeHit1 = 40,
  BattleAxeHit2 = 41,
  LowKickLeft1 = 100,
  LowKickRight1 = 101,
  HighKickLeft1 = 102,
  HighKickRight1 = 103,
  HighKickRight2 = 104,
  HighKick360Right1 = 105,
  GroundSmash = 125,
};

enum class RangedAttackState { None = -1, Idle = 0, Shoot = 1, Recharge = 2, ShootInFriendly = 3 };

}  // namespace Game::Character::CharacterController
