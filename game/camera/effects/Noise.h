#pragma once
// Smooth noise for the camera shakes: two-dimensional gradient noise, a hybrid multifractal over
// it, and one shared multifractal read at the current game time.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/math/Vector.h"

namespace Engine {
class Random;
}

namespace Game::Character::CameraEffects {

// Gradient noise on a 256-cell lattice that repeats. The tables come from the engine's seeded
// generator, so one seed gives one noise.
class Perlin {
 public:
  static constexpr int B = 256;
  static constexpr int BM = 255;
  static constexpr int N = 4096;

  // Filled from a generator seeded with the world's seed; the shared one's sequence is not drawn on.
  Perlin();
  explicit Perlin(std::uint64_t seed);
  explicit Perlin(Engine::Random& random);

  // About -1 to 1, 0 on every lattice point.
  float Noise(float x, float y) const;

 private:
  static constexpr int kSize = B + B + 2;
  void Fill(Engine::Random& random);

  std::array<int, kSize> p{};
  std::array<float, kSize> g1{};
  std::array<Engine::Vector2, kSize> g2{};
  std::array<Engine::Vector3, kSize> g3{};
};

class FractalNoise {
 public:
  // Octaves are truncated for the whole ones; the fraction weights a last one. Without a noise a new
  // one is made.
  FractalNoise(float H, float lacunarity, float octaves);
  FractalNoise(float H, float lacunarity, float octaves, const Perlin& noise);

  float HybridMultifractal(float x, float y, float offset) const;

 private:
  std::vector<float> m_Exponent;
  int m_IntOctaves = 0;
  float m_Lacunarity = 0;
  Perlin m_Noise;
  float m_Octaves = 0;
};

// The shared noise at the current game time; made on first use, once for the program.
class SmoothRandom {
 public:
  static Engine::Vector3 GetVector3(float speed);
  static float Get(float speed);

 private:
  static const FractalNoise& Noise();
};

}  // namespace Game::Character::CameraEffects
