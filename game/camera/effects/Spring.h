#pragma once
// A damped spring on one axis for the camera's bounces: distance is the displacement from rest.
namespace Game::Character::CameraEffects {

class Spring {
 public:
  float mass = 0;
  float distance = 0;
  float springConstant = 0;
  float damping = 0;
  float acceleration = 0;
  float velocity = 0;
  float springForce = 0;

  // Keeps the four values and starts at rest speed.
  void Setup(float mass, float distance, float springStrength, float damping);
  // An impulse straight onto the velocity, not divided by the mass.
  void AddForce(float force) { velocity += force; }
  // One step; the new distance. A spring without a positive mass has no motion to give (the step
  // divides by it) and stays at rest.
  float Calculate(float timeStep);
  bool HasMass() const { return mass > 0; }
};

}  // namespace Game::Character::CameraEffects
