#pragma once
// The kick of a shot: the camera pitches up by KickAngle within KickTime and eases back to level by
// the end of the run. The fades do not apply.
#include "game/camera/effects/CameraEffect.h"

namespace Game::Character::CameraEffects {

class FireKick : public CameraEffect {
 public:
  float KickTime = 0;   // seconds; clamped to [0, Length] at each start
  float KickAngle = 0;  // degrees
  float diff = 0;

  const char* EffectName() const override { return "FireKick"; }
  void OnPlay() override;
  void OnUpdate() override;

  // The kick angle at the clock's time.
  float KickAt(float time) const;
};

}  // namespace Game::Character::CameraEffects
