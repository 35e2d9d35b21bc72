#include "game/foundation/timing/SlowUpdateProc.h"

#include <utility>

#include "engine/core/Time.h"

namespace Game::GlobalComponent {

SlowUpdateProc::SlowUpdateProc(SlowUpdateDelegate slowUpdate, float updateTime)
    : slowUpdate(std::move(slowUpdate)), updateTime(updateTime) {}

void SlowUpdateProc::ProceedOnFixedUpdate() {
  if (updateCurrentTime <= 0) {
    // A callback that throws leaves the countdown where it is, so the next tick calls it again.
    if (slowUpdate) slowUpdate();
    updateCurrentTime += updateTime;
  }
  // Scaled game time: the fixed-step length inside a fixed step, the frame's length otherwise.
  updateCurrentTime -= Engine::Time::DeltaTime();
}

}  // namespace Game::GlobalComponent
