/*
 * Keeps a value that changes at once or regenerates over time, and mirrors it to an optional
 * display. Set and SetAmount clamp to 0..Max and refresh the display directly; DoFixedUpdate adds
 * a small share each step and leaves the display to a timer.
 */
#include "game/characters/stats/CharacterStat.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "game/characters/stats/CharacterStatDisplay.h"

namespace Game::Character::Stats {

namespace {
// A negative maximum clamps to 0, as the lower bound wins.
float ClampToMax(float value, float max) { return std::max(0.0f, std::min(value, max)); }
}  // namespace

void CharacterStat::Setup() { Setup(Max, Max); }

void CharacterStat::Setup(float current, float max) {
  // A max of zero or less leaves Max as it was.
  if (max > 0 && max != Max) Max = max;
  Current = current;
  if (CharacterStatDisplay* display = StatDisplay.Get()) {
    if (Max > 0) display->max = Max;
  }
  RefreshDisplay();
}

void CharacterStat::Change(float amount) {
  SetAmount(amount);
  if (CharacterStatDisplay* display = StatDisplay.Get()) display->OnChanged(amount);
}

void CharacterStat::SetAmount(float amount) {
  Current = ClampToMax(Current + amount, Max);
  RefreshDisplay();
}

void CharacterStat::Set(float value) {
  Current = ClampToMax(value, Max);
  RefreshDisplay();
}

float CharacterStat::RegenModifier() const { return RegenPerSecond * Engine::Time::FixedDeltaTime(); }

void CharacterStat::DoFixedUpdate() {
  regenStore = RegenModifier();
  // A step without regeneration returns before the timer is created.
  if (regenStore == 0) return;
  if (!slowUpdateProc) {
    slowUpdateProc = std::make_unique<GlobalComponent::SlowUpdateProc>([this] { SlowUpdate(); }, SlowUpdatePeriod);
  }
  if (Current >= Max) {
    // An addition may overshoot Max by part of a step, and the next step pulls it back: 99.95 +
    // 0.1 = 100.05, then 100.
    Current = Max;
    return;
  }
  Current += regenStore;
  slowUpdateProc->ProceedOnFixedUpdate();
}

void CharacterStat::SlowUpdate() { RefreshDisplay(); }

void CharacterStat::RefreshDisplay() {
  CharacterStatDisplay* display = StatDisplay.Get();
  if (!display) return;
  // A display without a positive maximum gets the raw value.
  display->current = display->max > 0 ? ClampToMax(Current, display->max) : Current;
  display->UpdateDisplayValue();
}

}  // namespace Game::Character::Stats
