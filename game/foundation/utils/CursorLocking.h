#pragma once
// Locks the desktop cursor for the toolkit demos: LockKey locks it, UnlockKey frees it, and an
// unlocked cursor is always shown.
#include "engine/core/Forward.h"
#include "engine/input/KeyCode.h"

namespace Game::Character::Utils {

class CursorLocking : public Engine::Component {
 public:
  bool LockCursor = false;
  Engine::KeyCode LockKey = Engine::KeyCode::Mouse0;
  Engine::KeyCode UnlockKey = Engine::KeyCode::Escape;

  // Whether the cursor was locked in the last frame step.
  static inline bool IsLocked = false;

  static void Lock();
  static void Unlock();

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  static inline Engine::Ref<CursorLocking> instance;
};

}  // namespace Game::Character::Utils
