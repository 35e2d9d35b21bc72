/*
 * Shapes t with a cubic curve, or leaves it as it is in Lerp, and hands the result as a weight to
 * one Blend template, so floats and vectors follow the same curve.
 */
#include "game/foundation/utils/Interpolation.h"

namespace Game::Character::Utils {

using Engine::Vector2;
using Engine::Vector3;

namespace {

float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }
float Smooth2(float t) { return t + t * t - t * t * t; }
// Equals 1 - Smooth2(t), so LerpS3(a, b, t) mirrors LerpS2(b, a, t): at t = 0.5 the weights are
// 0.375 and 0.625.
float Smooth3(float t) { return 1.0f - t - t * t + t * t * t; }

template <class V>
V Blend(V a, V b, float s) {
  // With finite inputs the two products land on b itself at s = 1, where a + (b - a) * s could
  // miss it by rounding.
  return a * (1.0f - s) + b * s;
}

}  // namespace

float Interpolation::Lerp(float a, float b, float t) { return Blend(a, b, t); }

float Interpolation::LerpS(float a, float b, float t) { return Blend(a, b, Smooth(t)); }
Vector2 Interpolation::LerpS(Vector2 a, Vector2 b, float t) { return Blend(a, b, Smooth(t)); }
Vector3 Interpolation::LerpS(Vector3 a, Vector3 b, float t) { return Blend(a, b, Smooth(t)); }

float Interpolation::LerpS2(float a, float b, float t) { return Blend(a, b, Smooth2(t)); }
Vector2 Interpolation::LerpS2(Vector2 a, Vector2 b, float t) { return Blend(a, b, Smooth2(t)); }
Vector3 Interpolation::LerpS2(Vector3 a, Vector3 b, float t) { return Blend(a, b, Smooth2(t)); }

float Interpolation::LerpS3(float a, float b, float t) { return Blend(a, b, Smooth3(t)); }
Vector2 Interpolation::LerpS3(Vector2 a, Vector2 b, float t) { return Blend(a, b, Smooth3(t)); }
Vector3 Interpolation::LerpS3(Vector3 a, Vector3 b, float t) { return Blend(a, b, Smooth3(t)); }

}  // namespace Game::Character::Utils
