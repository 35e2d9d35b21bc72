// Physics costs in a city-like scene: ray casts among 2 000 static buildings, and a step with 200
// dynamic bodies and 50 walking characters' capsules.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "bench/BlockCity.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace Engine;

namespace {

constexpr float kStep = 0.02f;

void BuildCity(std::mt19937& rng) { Bench::BuildBlockCity(rng, {1000, 1, 1200}); }

struct Walker : Component {
  Vector3 heading;
  void FixedUpdate() override {
    auto* rb = GetComponent<Rigidbody>();
    Vector3 v = rb->Velocity();
    rb->SetVelocity({heading.x, v.y, heading.z});
  }
};

void BM_RaycastsInCity(benchmark::State& state) {
  LogCapture quiet(LogLevel::Warning);
  World world;
  std::mt19937 rng(7);
  BuildCity(rng);
  world.Step(kStep);
  // Rays from street corners at walking height, in any direction around the horizon and a little up
  // or down, 100 m long: what shots and sensors ask.
  std::uniform_real_distribution<float> corner(0, 1), angle(0, 2 * Mathf::PI), pitch(-0.3f, 0.2f);
  std::vector<Ray> rays;
  for (int i = 0; i < 10000; ++i) {
    Vector3 origin{static_cast<float>(static_cast<int>(corner(rng) * 40)) * 20 + 2, 1.5f,
                   static_cast<float>(static_cast<int>(corner(rng) * 50)) * 20 + 2};
    float a = angle(rng);
    rays.emplace_back(origin, Vector3{std::sin(a), pitch(rng), std::cos(a)});
  }
  int hits = 0;
  for (auto _ : state) {
    hits = 0;
    RaycastHit hit;
    for (const Ray& r : rays) hits += Physics::Raycast(r, hit, 100);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rays.size()));
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(rays.size());
  // Bullet objects the step passes over: the merged cells of the 2 000 buildings and the slab.
  state.counters["objects"] = static_cast<double>(world.GetSystem<PhysicsWorld>().SimulationObjectCount());
}
BENCHMARK(BM_RaycastsInCity)->Unit(benchmark::kMillisecond);

void BM_RaycastAllInCity(benchmark::State& state) {
  LogCapture quiet(LogLevel::Warning);
  World world;
  std::mt19937 rng(7);
  BuildCity(rng);
  world.Step(kStep);
  std::uniform_real_distribution<float> x(0, 800), z(0, 1000), angle(0, 2 * Mathf::PI);
  std::vector<Ray> rays;
  for (int i = 0; i < 10000; ++i) {
    float a = angle(rng);
    rays.emplace_back(Vector3{x(rng), 20, z(rng)}, Vector3{std::sin(a), -0.05f, std::cos(a)});
  }
  std::size_t total = 0;
  for (auto _ : state) {
    total = 0;
    for (const Ray& r : rays) total += Physics::RaycastAll(r, 200).size();
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rays.size()));
}
BENCHMARK(BM_RaycastAllInCity)->Unit(benchmark::kMillisecond);

// The city with 200 crates and balls tumbling in the streets and 50 capsule characters walking.
void BM_StepWithBodiesAndCharacters(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto quiet = std::make_unique<LogCapture>(LogLevel::Warning);
    auto world = std::make_unique<World>();
    std::mt19937 rng(11);
    BuildCity(rng);
    std::uniform_real_distribution<float> street(0, 1), spread(-3, 3), dir(-1, 1);
    for (int i = 0; i < 200; ++i) {
      GameObject* go = GameObject::Create(i % 2 ? "Crate" : "Ball");
      // Along the streets between the blocks, stacked a little in the air.
      float sx = static_cast<float>(static_cast<int>(street(rng) * 39) + 1) * 20 + spread(rng) * 0.3f;
      float sz = static_cast<float>(static_cast<int>(street(rng) * 49) + 1) * 20 + spread(rng) * 0.3f;
      go->transform()->SetPosition({sx, 1 + static_cast<float>(i % 5) * 1.2f, sz});
      if (i % 2)
        go->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
      else
        go->AddComponent<SphereCollider>()->SetRadius(0.5f);
      auto* rb = go->AddComponent<Rigidbody>();
      rb->SetMass(5);
      rb->SetVelocity({dir(rng) * 3, 0, dir(rng) * 3});
    }
    for (int i = 0; i < 50; ++i) {
      GameObject* go = GameObject::Create("Character");
      go->transform()->SetPosition({static_cast<float>(i % 10) * 20 + 4, 1, static_cast<float>(i / 10) * 20 + 4});
      auto* cap = go->AddComponent<CapsuleCollider>();
      cap->SetRadius(0.35f);
      cap->SetHeight(1.8f);
      auto* rb = go->AddComponent<Rigidbody>();
      rb->SetMass(70);
      rb->SetConstraints(RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
      go->AddComponent<Walker>()->heading = Vector3{dir(rng), 0, dir(rng)}.Normalized() * 1.5f;
    }
    for (int i = 0; i < 25; ++i) world->Step(kStep);
    state.ResumeTiming();
    for (int i = 0; i < 100; ++i) world->Step(kStep);
    state.PauseTiming();
    world.reset();
    quiet.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 100);  // items are steps
}
BENCHMARK(BM_StepWithBodiesAndCharacters)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
