#pragma once
// The benchmarks' stand-in city: 2 000 buildings on a 40 x 50 grid of 20 m blocks with 8 m streets
// between them, on one ground slab of the given size.
#include <random>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"

namespace Bench {

inline void BuildBlockCity(std::mt19937& rng, Engine::Vector3 groundSize) {
  using namespace Engine;
  std::uniform_real_distribution<float> height(6, 60), jitter(-1, 1);
  GameObject* ground = GameObject::Create("Ground");
  ground->transform()->SetPosition({400, -0.5f, 500});
  ground->AddComponent<BoxCollider>()->SetSize(groundSize);
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 50; ++j) {
      float h = height(rng);
      GameObject* b = GameObject::Create("Building");
      b->transform()->SetPosition({i * 20.0f + 10, h * 0.5f, j * 20.0f + 10});
      b->transform()->SetRotation(Quaternion::Euler(0, jitter(rng) * 5, 0));
      b->AddComponent<BoxCollider>()->SetSize({12 + jitter(rng), h, 12 + jitter(rng)});
    }
}

}  // namespace Bench
