#pragma once
// The one seeded random generator. All gameplay randomness goes through it so a seed replays a run.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math/Vector.h"

namespace Engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { InitState(seed); }

  void InitState(std::uint64_t seed);
  std::uint64_t Seed() const { return seed_; }

  std::uint32_t NextUInt();
  // [min, max); min when the range is empty.
  int Range(int min, int max);
  // [min, max], both ends included.
  float Range(float min, float max);
  // [0, 1].
  float Value();
  Vector2 InsideUnitCircle();
  Vector3 InsideUnitSphere();
  Vector3 OnUnitSphere();

  // The process-wide generator that gameplay code uses. The process owns it, not a world: every
  // World reseeds it with its seed when made.
  static Random& Shared();

  template <class T>
  const T* Pick(std::span<const T> items) {
    if (items.empty()) return nullptr;
    return &items[static_cast<std::size_t>(Range(0, static_cast<int>(items.size())))];
  }
  template <class T>
  const T* Pick(const std::vector<T>& items) {
    return Pick(std::span<const T>(items));
  }

 private:
  std::uint64_t state_ = 0, inc_ = 0, seed_ = 0;
};

}  // namespace Engine
