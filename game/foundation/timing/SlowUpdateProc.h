#pragma once
// A countdown timer that its owner ticks from its own step and that calls back once per period.
#include <functional>

namespace Game::GlobalComponent {

class SlowUpdateProc {
 public:
  using SlowUpdateDelegate = std::function<void()>;

  SlowUpdateProc(SlowUpdateDelegate slowUpdate, float updateTime);

  // One tick, from the owner's fixed step or frame step; the step length is read from the clock.
  // Fires on the first tick, then once per period, at most once per tick. An overshoot past zero
  // carries into the next period, so after one long step the timer fires on each following tick
  // until it has caught up.
  void ProceedOnFixedUpdate();

  // A change applies from the next fire on.
  float UpdateTime() const { return updateTime; }
  void SetUpdateTime(float value) { updateTime = value; }
  // Inside the callback: the time since the period began (the period plus the overshoot).
  float DeltaTime() const { return updateTime - updateCurrentTime; }

 private:
  SlowUpdateDelegate slowUpdate;
  float updateTime;
  float updateCurrentTime = 0;
};

}  // namespace Game::GlobalComponent
