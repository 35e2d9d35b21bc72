/*
 * Picks the player's move state once per step and derives the camera mode and sub-panel from it.
 * Sprint is tested first, then aim, crouch and the flight toggle; with none of them the state
 * falls back to the base state. The flight toggle changes only the base state, and a later step
 * without the fly input copies it into the shown one.
 */
#include "game/characters/player/PlayerMoveStates.h"

namespace Game::Character {

bool PlayerMoveStates::ChooseMoveState(const PlayerInputs& inputs, const MoveStateQuery& query) {
  // While a toggle is pending, sprint, aim and crouch are skipped, so the new base state is shown
  // for a step before any of them can replace it.
  const bool pending = needToSwitchDefMoveState;
  if (inputs.sprint && !inputs.fly && !pending) {
    if (defMoveState == PlayerMoveState::Fly)
      state = PlayerMoveState::FlySprint;
    else
      state = query.animOnGround ? PlayerMoveState::Sprint : PlayerMoveState::Default;
    return false;
  }
  if (query.aiming && !pending) {
    state = IsFlying() ? PlayerMoveState::FlyAim : PlayerMoveState::Aim;
    return false;
  }
  if (inputs.crouch && !pending) {
    state = PlayerMoveState::Crouch;
    return false;
  }
  if (query.useSuperFly && inputs.fly && query.canStartSuperFly) {
    // The step that sees the input toggles the base state; a later step writes `state`.
    bool ended = false;
    // The spacing counts from the last step that saw the input, as the time below is refreshed
    // even without a toggle. Holding the input therefore flips the state once: with a toggle at
    // 10.0 held until 10.5, a press at 10.7 is ignored and one at 11.1 toggles again.
    if (query.now - moveStateSwitchTime > FlyToggleSpacing) {
      if (defMoveState == PlayerMoveState::Fly) {
        defMoveState = PlayerMoveState::Default;
        needToSwitchDefMoveState = true;
        ended = true;
      } else if (defMoveState == PlayerMoveState::Default) {
        defMoveState = PlayerMoveState::Fly;
        needToSwitchDefMoveState = true;
      }
    }
    moveStateSwitchTime = query.now;
    return ended;
  }
  needToSwitchDefMoveState = false;
  state = defMoveState;
  return false;
}

std::optional<std::string> PlayerMoveStates::ParameterModeOf(PlayerMoveState state, bool rangedWeapon) {
  switch (state) {
    case PlayerMoveState::Default:
      return "Default";
    case PlayerMoveState::Aim:
      if (rangedWeapon) return "Aim";
      return std::nullopt;
    case PlayerMoveState::Crouch:
      return "Crouch";
    case PlayerMoveState::Sprint:
      return "Sprint";
    case PlayerMoveState::Fly:
      return "SuperFly";
    case PlayerMoveState::FlySprint:
      return "SuperFlySprint";
    case PlayerMoveState::FlyAim:
      return std::nullopt;
  }
  return std::nullopt;
}

// Compares shown states, not base ones, so returning from FlySprint to Fly asks for panel 1 again.
std::optional<int> PlayerMoveStates::SubPanelAfter(PlayerMoveState prev, PlayerMoveState now, bool enabled) {
  if (prev != PlayerMoveState::Fly && now == PlayerMoveState::Fly) return 1;
  if (prev != PlayerMoveState::Default && now == PlayerMoveState::Default && enabled) return 0;
  return std::nullopt;
}

std::optional<std::string> PlayerMoveStates::NearWallsMode(bool flyNearWalls) {
  // The stored flag lets a mode out only when the report changes; repeated equal reports give
  // none.
  if (flyNearWalls && !nearWalls) {
    nearWalls = true;
    return "SuperFlyNearWalls";
  }
  if (!flyNearWalls && nearWalls) {
    nearWalls = false;
    return state == PlayerMoveState::FlySprint ? "SuperFlySprint" : "SuperFly";
  }
  return std::nullopt;
}

}  // namespace Game::Character
