/*
 * Moves a value towards its goal along a critically damped spring, one time step per call, with
 * the speed carried between calls in the caller's velocity reference. The vector versions share
 * one template; the scalar version runs the same steps with a plain clamp, and the angle version
 * feeds into it. A step of no time returns the current value and leaves the velocity untouched.
 */
#include "engine/core/math/Mathf.h"
#include "engine/core/math/Vector.h"

namespace Engine {
namespace {

// The decay of a critically damped spring over one step, as a cheap fit of exp(-x).
struct Spring {
  float omega;
  float decay;
  Spring(float smoothTime, float deltaTime) {
    omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // With smoothTime 0.5 and deltaTime 0.1, omega is 4, x is 0.4 and decay comes to about 0.670,
    // close to exp(-0.4).
    decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  }
};

// Smallest smoothing time, so the spring stays finite.
constexpr float kMinSmoothTime = 0.0001f;

template <class V>
V DampVector(V current, V target, V& velocity, float smoothTime, float maxSpeed, float deltaTime) {
  if (!(deltaTime > 0)) return current;
  smoothTime = std::max(kMinSmoothTime, smoothTime);
  const Spring s(smoothTime, deltaTime);
  const V goal = target;
  V change = current - target;
  const float maxChange = maxSpeed * smoothTime;
  if (std::isfinite(maxChange)) change = V::ClampMagnitude(change, maxChange);
  // The spring pulls towards this nearer point, not the real goal: maxSpeed 10 and smoothTime 0.5
  // keep it at most 5 units away.
  target = current - change;
  const V temp = (velocity + s.omega * change) * deltaTime;
  velocity = (velocity - s.omega * temp) * s.decay;
  V out = target + (change + temp) * s.decay;
  // Passing the goal is caught and stopped there.
  if (V::Dot(goal - current, out - goal) > 0) {
    out = goal;
    velocity = (out - goal) / deltaTime;
  }
  return out;
}

}  // namespace

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
  if (!(deltaTime > 0)) return current;
  smoothTime = std::max(kMinSmoothTime, smoothTime);
  const Spring s(smoothTime, deltaTime);
  const float goal = target;
  const float maxChange = maxSpeed * smoothTime;
  const float change = Clamp(current - target, -maxChange, maxChange);
  target = current - change;
  const float temp = (currentVelocity + s.omega * change) * deltaTime;
  currentVelocity = (currentVelocity - s.omega * temp) * s.decay;
  // From rest at 0 towards 10 with omega 4 and deltaTime 0.1, change is -10 and temp is -4, so out
  // is 10 - 14 * 0.670, about 0.62.
  float out = target + (change + temp) * s.decay;
  if ((goal - current > 0.0f) == (out > goal)) {
    out = goal;
    // out equals goal by now, so this leaves a velocity of zero.
    currentVelocity = (out - goal) / deltaTime;
  }
  return out;
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                             float deltaTime) {
  // The target is restated as an offset from current, so the result runs on from current and is
  // not wrapped here.
  target = current + DeltaAngle(current, target);
  return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

Vector2 Vector2::SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity, float smoothTime, float maxSpeed,
                            float deltaTime) {
  return DampVector(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime, float maxSpeed,
                            float deltaTime) {
  return DampVector(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

}  // namespace Engine
