// Re-parenting an object that keeps its world placement against setting its local placement,
// with 4 and 40 children below it.
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace Engine;

namespace {

// Two turned and moved parents, and the object under the first, with its children.
struct Setup {
  LogCapture quiet{LogLevel::Warning};
  World world;
  Transform* parents[2] = {};
  Transform* object = nullptr;

  explicit Setup(long children) {
    parents[0] = GameObject::Create("a")->transform();
    parents[0]->SetPosition({10, 2, -3});
    parents[0]->SetRotation(Quaternion::Euler(0, 35, 0));
    parents[1] = GameObject::Create("b")->transform();
    parents[1]->SetPosition({-4, 0, 8});
    parents[1]->SetRotation(Quaternion::Euler(5, -60, 0));
    object = GameObject::Create("object", parents[0])->transform();
    object->SetLocalPosition({1, 0, 2});
    for (long i = 0; i < children; ++i) {
      auto* child = GameObject::Create("child", object)->transform();
      child->SetLocalPosition({static_cast<float>(i), 0.5f, 0});
    }
    world.Step(1.0f / 60);
  }
};

void SetParentKeepingWorldPlacement(benchmark::State& state) {
  Setup s(state.range(0));
  int flip = 0;
  for (auto _ : state) {
    flip ^= 1;
    s.object->SetParent(s.parents[flip], true);
  }
  benchmark::DoNotOptimize(s.object->Position());
}
BENCHMARK(SetParentKeepingWorldPlacement)->ArgName("children")->Arg(4)->Arg(40);

void SetLocalPlacement(benchmark::State& state) {
  Setup s(state.range(0));
  const Vector3 positions[2] = {{1, 0, 2}, {2, 0, 1}};
  const Quaternion rotations[2] = {Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 20, 0)};
  int flip = 0;
  for (auto _ : state) {
    flip ^= 1;
    s.object->SetLocalPosition(positions[flip]);
    s.object->SetLocalRotation(rotations[flip]);
  }
  benchmark::DoNotOptimize(s.object->Position());
}
BENCHMARK(SetLocalPlacement)->ArgName("children")->Arg(4)->Arg(40);

}  // namespace
