#pragma once
// The camera kit's blend curves. Each gives (1 - s) * a + s * b for a weight s of t; the vector
// forms use one weight for every component. None of them clamps t.
#include "engine/core/math/Vector.h"

namespace Game::Character::Utils {

class Interpolation {
 public:
  // s = t
  static float Lerp(float a, float b, float t);

  // s = 3t^2 - 2t^3 (smoothstep)
  static float LerpS(float a, float b, float t);
  static Engine::Vector2 LerpS(Engine::Vector2 a, Engine::Vector2 b, float t);
  static Engine::Vector3 LerpS(Engine::Vector3 a, Engine::Vector3 b, float t);

  // s = t + t^2 - t^3: quick at the start, easing into b
  static float LerpS2(float a, float b, float t);
  static Engine::Vector2 LerpS2(Engine::Vector2 a, Engine::Vector2 b, float t);
  static Engine::Vector3 LerpS2(Engine::Vector3 a, Engine::Vector3 b, float t);

  // s = 1 - t - t^2 + t^3: runs from b at t = 0 back to a at t = 1
  static float LerpS3(float a, float b, float t);
  static Engine::Vector2 LerpS3(Engine::Vector2 a, Engine::Vector2 b, float t);
  static Engine::Vector3 LerpS3(Engine::Vector3 a, Engine::Vector3 b, float t);
};

}  // namespace Game::Character::Utils
