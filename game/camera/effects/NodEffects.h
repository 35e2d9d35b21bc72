#pragma once
// Camera effects that nod the view while holding its position: a pitch nod (yes) and a local yaw
// shake (no), on a sine of the effect's clock.
#include "engine/core/math/Vector.h"
#include "game/camera/effects/CameraEffect.h"

namespace Game::Character::CameraEffects {

// The shared behaviour; made only through the classes below, so a search for one finds no other.
class NodEffect : public CameraEffect {
 public:
  float Angle = 1;  // degrees
  float Speed = 10;
  float diff = 0;
  float size = 0;
  Engine::Vector3 origPos;
  Engine::Vector3 currPos;

  void OnPlay() override;
  void OnUpdate() override;

 protected:
  // Lays this frame's offset on the axis the nod turns about.
  virtual void Turn(Engine::Transform& camera, float offset) = 0;
};

class Yes : public NodEffect {
 public:
  const char* EffectName() const override { return "Yes"; }

 protected:
  void Turn(Engine::Transform& camera, float offset) override;
};

class No : public NodEffect {
 public:
  const char* EffectName() const override { return "No"; }

 protected:
  void Turn(Engine::Transform& camera, float offset) override;
};

}  // namespace Game::Character::CameraEffects
