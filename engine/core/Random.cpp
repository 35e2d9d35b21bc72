/*
 * Turns one seeded 32-bit generator into ranges, unit values and random points. Every draw
 * advances state_ through NextUInt, so the number and order of calls decide all later results.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace Engine {

// PCG32: small, fast and the same on every platform, unlike the standard distributions.
void Random::InitState(std::uint64_t seed) {
  seed_ = seed;
  state_ = 0;
  // The increment must be odd for the generator to reach its full period.
  inc_ = (seed << 1u) | 1u;
  NextUInt();
  state_ += 0x853c49e6748fea9bULL ^ seed;
  NextUInt();
}

std::uint32_t Random::NextUInt() {
  std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<std::uint32_t>(old >> 59u);
  // The mask covers rot 0, where a shift by 32 would be undefined.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::Range(int min, int max) {
  // An empty range uses no draw, so the sequence does not advance.
  if (max <= min) return min;
  // Widened first, since max - min can overflow an int. For a span of 10, a draw of 0x80000000
  // gives 5.
  auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  // Multiply-shift keeps the bias below 2^-32 without a loop.
  auto r = (static_cast<std::uint64_t>(NextUInt()) * span) >> 32u;
  return static_cast<int>(min + static_cast<std::int64_t>(r));
}

float Random::Value() { return static_cast<float>(NextUInt() >> 8) / static_cast<float>((1u << 24) - 1); }

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

Vector2 Random::InsideUnitCircle() {
  for (;;) {
    Vector2 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (v.SqrMagnitude() <= 1.0f) return v;
  }
}

Vector3 Random::InsideUnitSphere() {
  for (;;) {
    Vector3 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (v.SqrMagnitude() <= 1.0f) return v;
  }
}

Vector3 Random::OnUnitSphere() {
  for (;;) {
    Vector3 v = InsideUnitSphere();
    float sq = v.SqrMagnitude();
    // Rejects lengths up to 0.01, which keeps the division away from zero.
    if (sq > 1e-4f) return v / std::sqrt(sq);
  }
}

Random& Random::Shared() {
  static Random shared;
  return shared;
}

}  // namespace Engine
