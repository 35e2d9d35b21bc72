/*
 * Builds smooth pseudo-random values from gradient noise. Perlin fills its tables once from a
 * generator and blends the gradients at the four corners of a cell; FractalNoise sums that noise
 * at rising frequencies. SmoothRandom reads one shared FractalNoise at the game time, so calls
 * with the same speed in the same frame get the same result.
 */
#include "game/camera/effects/Noise.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace Game::Character::CameraEffects {

using namespace Engine;

namespace {
// Flat at both ends, so neighbouring cells join without a crease; 0.25 gives 0.15625 and 0.5 stays
// 0.5.
float SCurve(float t) { return t * t * (3.0f - 2.0f * t); }
float Lerp(float t, float a, float b) { return a + t * (b - a); }
}  // namespace

// ---- Perlin

Perlin::Perlin() {
  Random random(Random::Shared().Seed());
  Fill(random);
}

Perlin::Perlin(std::uint64_t seed) {
  Random random(seed);
  Fill(random);
}

Perlin::Perlin(Random& random) { Fill(random); }

void Perlin::Fill(Random& random) {
  auto component = [&random] { return static_cast<float>(random.Range(0, B + B) - B) / B; };
  int i = 0;
  for (; i < B; ++i) {
    p[i] = i;
    g1[i] = component();
    // The number and order of draws decide which tables a seed gives, so adding or moving one
    // changes the noise.
    const float gx = component(), gy = component();
    g2[i] = Vector2{gx, gy}.Normalized();
    const float hx = component(), hy = component(), hz = component();
    g3[i] = Vector3{hx, hy, hz}.Normalized();
  }
  while (--i) std::swap(p[i], p[random.Range(0, B)]);
  // Repeats the start of each table past B, so that a sum such as p[i] + by0, at most 255 + 255,
  // needs no wrapping.
  for (int j = 0; j < B + 2; ++j) {
    p[B + j] = p[j];
    g1[B + j] = g1[j];
    g2[B + j] = g2[j];
    g3[B + j] = g3[j];
  }
}

float Perlin::Noise(float x, float y) const {
  auto setup = [](float v, int& b0, int& b1, float& r0, float& r1) {
    // The shift by N makes truncation act as a floor for inputs above -4096: -0.25 becomes
    // 4095.75, which gives cell 255, r0 0.75 and r1 -0.25, with b1 wrapping to 0.
    const float t = v + N;
    const int whole = static_cast<int>(t);
    b0 = whole & BM;
    b1 = (b0 + 1) & BM;
    r0 = t - static_cast<float>(whole);
    r1 = r0 - 1.0f;
  };
  int bx0, bx1, by0, by1;
  float rx0, rx1, ry0, ry1;
  setup(x, bx0, bx1, rx0, rx1);
  setup(y, by0, by1, ry0, ry1);
  const int i = p[bx0], j = p[bx1];
  const int b00 = p[i + by0], b10 = p[j + by0], b01 = p[i + by1], b11 = p[j + by1];
  const float sx = SCurve(rx0), sy = SCurve(ry0);
  auto dot = [this](int index, float rx, float ry) { return rx * g2[index].x + ry * g2[index].y; };
  const float a = Lerp(sx, dot(b00, rx0, ry0), dot(b10, rx1, ry0));
  const float b = Lerp(sx, dot(b01, rx0, ry1), dot(b11, rx1, ry1));
  return Lerp(sy, a, b);
}

// ---- FractalNoise

FractalNoise::FractalNoise(float H, float lacunarity, float octaves) : FractalNoise(H, lacunarity, octaves, Perlin()) {}

// With octaves at 8.36 there are 8 whole ones and 9 weights, the last for the remaining 0.36. At
// least one weight is made, because the sum reads the first unconditionally.
FractalNoise::FractalNoise(float H, float lacunarity, float octaves, const Perlin& noise)
    : m_IntOctaves(static_cast<int>(octaves)), m_Lacunarity(lacunarity), m_Noise(noise), m_Octaves(octaves) {
  // Every octave gets the same weight.
  m_Exponent.assign(static_cast<std::size_t>(std::max(m_IntOctaves, 0)) + 1, std::pow(lacunarity, -H));
}

float FractalNoise::HybridMultifractal(float x, float y, float offset) const {
  float result = (m_Noise.Noise(x, y) + offset) * m_Exponent[0];
  float weight = result;
  x *= m_Lacunarity;
  y *= m_Lacunarity;
  int i = 1;
  for (; i < m_IntOctaves; ++i) {
    // The weight is the running product of earlier signals, so fine detail fades where the coarse
    // noise is low. The cap stops high values from growing octave by octave.
    if (weight > 1) weight = 1;
    const float signal = (m_Noise.Noise(x, y) + offset) * m_Exponent[static_cast<std::size_t>(i)];
    weight *= signal;
    result += weight;
    x *= m_Lacunarity;
    y *= m_Lacunarity;
  }
  const std::size_t last = std::min(static_cast<std::size_t>(std::max(i, 0)), m_Exponent.size() - 1);
  result += (m_Octaves - static_cast<float>(m_IntOctaves)) * m_Noise.Noise(x, y) * m_Exponent[last];
  return result;
}

// ---- SmoothRandom

const FractalNoise& SmoothRandom::Noise() {
  static const FractalNoise noise(1.27f, 2.04f, 8.36f);
  return noise;
}

Vector3 SmoothRandom::GetVector3(float speed) {
  const float t = Time::GameTime() * 0.01f * speed;
  const FractalNoise& noise = Noise();
  // Three fixed rows of the same noise give the axes different curves. At speed 10, t moves 0.1 of
  // a cell per second.
  return {noise.HybridMultifractal(t, 15.73f, 0), noise.HybridMultifractal(t, 63.94f, 0),
          noise.HybridMultifractal(t, 0.2f, 0)};
}

float SmoothRandom::Get(float speed) {
  return Noise().HybridMultifractal(Time::GameTime() * speed * 0.0001f, 15.7f, 0.65f);
}

}  // namespace Game::Character::CameraEffects
