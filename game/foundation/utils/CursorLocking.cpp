/*
 * Turns two keys into a wanted cursor state, applies it on each frame step, then publishes the
 * state the engine reports.
 */
#include "game/foundation/utils/CursorLocking.h"

#include "engine/input/Input.h"

namespace Game::Character::Utils {

using Engine::CursorLockMode;
using Engine::Input;

void CursorLocking::Lock() {
  Input::SetCursorLockState(CursorLockMode::Locked);
  Input::SetCursorVisible(false);
}

void CursorLocking::Unlock() {
  Input::SetCursorLockState(CursorLockMode::None);
  Input::SetCursorVisible(true);
}

void CursorLocking::Awake() { instance = this; }

void CursorLocking::OnDestroy() {
  // A component that woke later may hold the slot by now, and then it keeps it.
  if (instance.Raw() == this) instance.Reset();
  IsLocked = false;
}

void CursorLocking::Update() {
  if (Input::GetKeyDown(LockKey)) LockCursor = true;
  // Tested second, so unlocking wins when both keys go down in one frame.
  if (Input::GetKeyDown(UnlockKey)) LockCursor = false;
  if (LockCursor)
    Lock();
  else
    Unlock();
  IsLocked = Input::CursorLockState() == CursorLockMode::Locked;
  if (!IsLocked) Input::SetCursorVisible(true);
}

}  // namespace Game::Character::Utils
