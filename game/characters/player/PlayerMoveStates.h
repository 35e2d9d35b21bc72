#pragma once
// The player's move states and the choice among them each fixed step: the base state (on foot or in
// super-flight) with its two-step flight toggle, the state shown to the camera and the animator,
// and the camera parameter mode and control sub-panel that go with each state.
#include <optional>
#include <string>

#include "engine/core/math/Vector.h"

namespace Game::Character {

enum class PlayerMoveState { Default = 0, Aim = 1, Crouch = 2, Sprint = 3, Fly = 4, FlySprint = 5, FlyAim = 6 };

// The typed inputs of one fixed step.
struct PlayerInputs {
  bool crouch = false;
  Engine::Vector2 moveInput;
  bool sprint = false;
  bool reset = false;
  bool jump = false;
  bool shootRope = false;
  bool fly = false;
};

// What the move-state choice reads besides the inputs.
struct MoveStateQuery {
  bool aiming = false;            // aiming a ranged weapon, or the attack state aims
  bool animOnGround = false;      // the movement controller stands on ground
  bool useSuperFly = false;       // the controller has super-flight
  bool canStartSuperFly = false;  // and it may start now
  float now = 0;                  // game time
};

class PlayerMoveStates {
 public:
  static constexpr float FlyToggleSpacing = 0.3f;

  PlayerMoveState state = PlayerMoveState::Default;
  PlayerMoveState defMoveState = PlayerMoveState::Default;
  bool needToSwitchDefMoveState = false;
  float moveStateSwitchTime = 0;
  bool nearWalls = false;

  bool IsFlying() const { return defMoveState == PlayerMoveState::Fly; }
  bool IsSprinting() const { return state == PlayerMoveState::Sprint || state == PlayerMoveState::FlySprint; }

  // Chooses `state` for this step. True when the flight toggle ended the flight, so the caller
  // resets its base state (ResetMoveState) with whatever else that resets.
  bool ChooseMoveState(const PlayerInputs& inputs, const MoveStateQuery& query);

  // The camera parameter mode a new state asks for; none for FlyAim, and for Aim unless the
  // current weapon is ranged.
  static std::optional<std::string> ParameterModeOf(PlayerMoveState state, bool rangedWeapon);
  // The character sub-panel to show after a change from prev: 1 (flight) on entering Fly, 0
  // (ground) on entering Default while the player is enabled.
  static std::optional<int> SubPanelAfter(PlayerMoveState prev, PlayerMoveState now, bool enabled);
  // The parameter mode for a change of the controller's near-walls report, and the flag updated.
  std::optional<std::string> NearWallsMode(bool flyNearWalls);
};

}  // namespace Game::Character
