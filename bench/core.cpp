// The core's hot paths: a frame over many components, component lookup, object churn.
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace Engine;

namespace {

struct Empty : Component {
  void Update() override {}
  void FixedUpdate() override {}
  void LateUpdate() override {}
};
struct C1 : Component {};
struct C2 : Component {};
struct C3 : Component {};
struct C4 : Component {};
struct C5 : Component {};
struct C6 : Component {};
struct C7 : Component {};

void FrameOver10kComponents(benchmark::State& state) {
  LogCapture quiet(LogLevel::Error);
  World world;
  for (int i = 0; i < 1000; ++i) {
    auto* go = GameObject::Create("o");
    for (int k = 0; k < 10; ++k) go->AddComponent<Empty>();
  }
  world.Step(0.02f);                       // starts
  for (auto _ : state) world.Step(0.02f);  // one fixed step per frame, as at 50 fps
  state.counters["components"] = 10000;
}
BENCHMARK(FrameOver10kComponents)->Unit(benchmark::kMicrosecond);

void LookupOn8Components(benchmark::State& state) {
  LogCapture quiet(LogLevel::Error);
  World world;
  auto* go = GameObject::Create("o");
  go->AddComponent<C1>(), go->AddComponent<C2>(), go->AddComponent<C3>(), go->AddComponent<C4>();
  go->AddComponent<C5>(), go->AddComponent<C6>(), go->AddComponent<C7>();
  for (auto _ : state) benchmark::DoNotOptimize(go->GetComponent<C7>());  // the last of 8
}
BENCHMARK(LookupOn8Components);

struct IMissing {
  virtual ~IMissing() = default;
};
void LookupOfAnAbsentInterfaceOn8Components(benchmark::State& state) {
  LogCapture quiet(LogLevel::Error);
  World world;
  auto* go = GameObject::Create("o");
  go->AddComponent<C1>(), go->AddComponent<C2>(), go->AddComponent<C3>(), go->AddComponent<C4>();
  go->AddComponent<C5>(), go->AddComponent<C6>(), go->AddComponent<C7>();
  for (auto _ : state) benchmark::DoNotOptimize(go->GetComponent<IMissing>());
}
BENCHMARK(LookupOfAnAbsentInterfaceOn8Components);

// A manager the scene lacks, asked for again and again (as a per-step caller does) in a scene of
// 5 000 objects of two components: after the first search the miss is remembered.
void LookupOfAnAbsentTypeIn5000Objects(benchmark::State& state) {
  LogCapture quiet(LogLevel::Error);
  World world;
  for (int i = 0; i < 5000; ++i) GameObject::Create("o")->AddComponent<C1>();
  for (auto _ : state) benchmark::DoNotOptimize(FindObjectOfType<C2>());
}
BENCHMARK(LookupOfAnAbsentTypeIn5000Objects);

void CreateAndDestroyObjects(benchmark::State& state) {
  LogCapture quiet(LogLevel::Error);
  World world;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      auto* go = GameObject::Create("o");
      go->AddComponent<C1>();
      Destroy(go);
    }
    world.Step(0.02f);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(CreateAndDestroyObjects)->Unit(benchmark::kMicrosecond);

}  // namespace
