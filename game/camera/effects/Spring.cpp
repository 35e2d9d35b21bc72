/*
 * Steps a damped spring, whose values Setup must provide first.
 */
#include "game/camera/effects/Spring.h"

namespace Game::Character::CameraEffects {

void Spring::Setup(float m, float d, float springStrength, float damp) {
  mass = m;
  distance = d;
  springConstant = springStrength;
  damping = damp;
  velocity = 0;
}

float Spring::Calculate(float timeStep) {
  if (!HasMass()) {
    acceleration = velocity = springForce = distance = 0;
    return distance;
  }
  springForce = -springConstant * distance - velocity * damping;
  acceleration = springForce / mass;
  // Velocity changes before distance: with mass 1, constant 100, no damping, distance 1 and a 0.01
  // s step, velocity becomes -1 and distance 0.99.
  velocity += acceleration * timeStep;
  distance += velocity * timeStep;
  return distance;
}

}  // namespace Game::Character::CameraEffects
