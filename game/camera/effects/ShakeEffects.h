#pragma once
// Camera effects that shake the rotation with smooth noise, weighted by the fades.
#include "engine/core/math/Vector.h"
#include "game/camera/effects/CameraEffect.h"

namespace Game::Character::CameraEffects {

// The shared behaviour; made only through the classes below, so a search for one finds no other.
class NoiseShake : public CameraEffect {
 public:
  float Size = 1;
  float Speed = 10;
  Engine::Vector3 diff;
  float size = 0;

  void OnPlay() override;
  void OnUpdate() override;
};

class Earthquake : public NoiseShake {
 public:
  const char* EffectName() const override { return "Earthquake"; }
};

// Played in a loop while the player sprints.
class SprintShake : public NoiseShake {
 public:
  const char* EffectName() const override { return "SprintShake"; }
};

}  // namespace Game::Character::CameraEffects
