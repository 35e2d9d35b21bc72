#pragma once
// The camera effects that move the camera's position on a damped spring: the blast, the stomp and
// the fall bounce. Each needs a Mass above 0; without one its spring stays at rest.
#include "engine/core/math/Vector.h"
#include "game/camera/effects/CameraEffect.h"
#include "game/camera/effects/Spring.h"

namespace Game::Character::CameraEffects {

// A blast at a world point: a noise shake of the rotation and a spring push along the line from
// the camera to the blast.
class ExplosionCFX : public CameraEffect {
 public:
  float Mass = 0;
  float Distance = 0;
  float Strength = 0;
  float Damping = 0;
  Engine::Vector3 position;
  float Size = 1;
  float Speed = 10;
  float size = 0;
  Spring posSpring;
  Engine::Vector3 v0;
  Engine::Vector3 diff;

  const char* EffectName() const override { return "ExplosionCFX"; }
  void Init() override;
  void OnPlay() override;
  void OnUpdate() override;
};

// A bounce along world up.
class Stomp : public CameraEffect {
 public:
  float Mass = 0;
  float Distance = 0;
  float Strength = 0;
  float Damping = 0;
  Spring spring;

  const char* EffectName() const override { return "Stomp"; }
  void Init() override;
  void OnPlay() override;
  void OnUpdate() override;
};

// The bounce of a landing: a few frames of impulses, then a drop along world down capped by the
// impact speed (2 m at 10 m/s and above).
class Fall : public CameraEffect {
 public:
  float Mass = 0;
  float Distance = 0;
  float Strength = 0;
  float Damping = 0;
  float Force = 0;
  int ForceFrames = 0;
  float ImpactVelocity = 0;
  Spring spring;
  float frameCounter = 0;
  float DistanceMax = 0;

  const char* EffectName() const override { return "Fall"; }
  void Init() override;
  void OnPlay() override;
  void OnUpdate() override;
};

}  // namespace Game::Character::CameraEffects
