// Lending and returning a pooled object against making and destroying the same object from its
// template. A counting operator new checks that a lending from a non-empty pool allocates nothing.
#include <benchmark/benchmark.h>

#include "bench/CountingAllocator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/foundation/pool/PoolManager.h"

namespace {
using namespace Engine;
using Game::GlobalComponent::IInitable;
using Game::GlobalComponent::PoolManager;

struct Health : Component, IInitable {
  float value = 0;
  void Init() override { value = 100; }
  void DeInit() override { value = 0; }
};

struct Fuse : Component, IInitable {
  int armed = 0;
  void Init() override { armed = 1; }
  void DeInit() override { armed = 0; }
};

constexpr const char* kTemplate = "Barrel";
// Frames clear what the engine defers to the end of a frame (compaction of its lists).
constexpr long kFrameEvery = 1024;

// The object: a root with the two IInitable components and a number of plain child objects.
struct Setup {
  LogCapture quiet{LogLevel::Warning};
  World world;
  PoolManager* pool = nullptr;
  GameObject* prefab = nullptr;

  explicit Setup(long children) {
    world.RegisterTemplate(kTemplate, [children] {
      auto* go = GameObject::Create(kTemplate);
      go->AddComponent<Health>();
      go->AddComponent<Fuse>();
      for (long i = 0; i < children; ++i) GameObject::Create("Part", go->transform());
      return go;
    });
    prefab = Templates::Prototype(kTemplate);
    pool = GameObject::Create("PoolManager")->AddComponent<PoolManager>();
    pool->InitPoolingPrefab(prefab, 4);
    world.Step(1.0f / 60);
  }
};

void PoolLendAndReturn(benchmark::State& state) {
  Setup s(state.range(0));
  const Vector3 at{3, 0, 4};
  // Warm up: the engine's lists reach their working size.
  for (int i = 0; i < 2 * kFrameEvery; ++i)
    s.pool->ReturnToPool(s.pool->GetFromPool(s.prefab, at, Quaternion::Identity()));
  s.world.Step(1.0f / 60);

  long lends = 0, lendAllocations = 0, returnAllocations = 0;
  for (auto _ : state) {
    long before = BenchSupport::Allocations();
    GameObject* go = s.pool->GetFromPool(s.prefab, at, Quaternion::Identity());
    long lent = BenchSupport::Allocations();
    s.pool->ReturnToPool(go);
    lendAllocations += lent - before;
    returnAllocations += BenchSupport::Allocations() - lent;
    if (++lends % kFrameEvery == 0) {
      state.PauseTiming();
      s.world.Step(1.0f / 60);
      state.ResumeTiming();
    }
  }
  state.counters["allocs_per_lend"] = static_cast<double>(lendAllocations) / static_cast<double>(lends);
  state.counters["allocs_per_return"] = static_cast<double>(returnAllocations) / static_cast<double>(lends);
  if (lendAllocations != 0) state.SkipWithError("a lending from a non-empty pool allocated");
}
BENCHMARK(PoolLendAndReturn)->ArgName("children")->Arg(0)->Arg(4);

void InstantiateAndDestroy(benchmark::State& state) {
  Setup s(state.range(0));
  const Vector3 at{3, 0, 4};
  long made = 0, allocations = 0;
  for (auto _ : state) {
    long before = BenchSupport::Allocations();
    GameObject* go = Templates::Instantiate(kTemplate, at, Quaternion::Identity());
    DestroyImmediate(go);
    allocations += BenchSupport::Allocations() - before;
    if (++made % kFrameEvery == 0) {
      state.PauseTiming();
      s.world.Step(1.0f / 60);
      state.ResumeTiming();
    }
  }
  state.counters["allocs_per_copy"] = static_cast<double>(allocations) / static_cast<double>(made);
}
BENCHMARK(InstantiateAndDestroy)->ArgName("children")->Arg(0)->Arg(4);

}  // namespace
