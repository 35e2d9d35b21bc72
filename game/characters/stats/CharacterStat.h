#pragma once
// A bounded value that may regenerate: health, stamina and every vehicle value. Its owner steps
// the regeneration from its fixed step; an optional display shows it.
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "game/foundation/timing/SlowUpdateProc.h"

namespace Game::Character::Stats {

class CharacterStatDisplay;

class CharacterStat {
 public:
  static constexpr float SlowUpdatePeriod = 1.0f;

  std::string Name;
  float Max = 100;
  float Current = 0;
  // Per second; 0 means none.
  float RegenPerSecond = 0;
  Engine::Ref<CharacterStatDisplay> StatDisplay;

  // Refills: Current and Max both become Max.
  void Setup();
  // A positive max that differs replaces Max; the value is taken as it is, not clamped.
  void Setup(float current, float max);
  // Clamped into [0, Max]; the display blinks with the amount.
  void Change(float amount);
  // As Change, without the blink.
  void SetAmount(float amount);
  void Set(float value);
  // One fixed step of regeneration.
  void DoFixedUpdate();
  // The regeneration of one fixed step, following every change of the rate.
  float RegenModifier() const;
  void SlowUpdate();

 private:
  void RefreshDisplay();

  float regenStore = 0;
  std::unique_ptr<GlobalComponent::SlowUpdateProc> slowUpdateProc;
};

}  // namespace Game::Character::Stats
