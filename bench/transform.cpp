// Re-parenting an object that keeps its world placement against setting its local placement,
// with 4 and 40 children below it; and what a system that mirrors many transforms pays to ask each
// one's world version, with the transforms read since they last moved and with an edit above them
// not read yet.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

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

// 2000 transforms three below a root, as a city's parts stand under its blocks.
struct Standing {
  LogCapture quiet{LogLevel::Warning};
  World world;
  Transform* root = nullptr;
  std::vector<Transform*> leaves;

  Standing() {
    root = GameObject::Create("city")->transform();
    for (int b = 0; b < 20; ++b) {
      auto* block = GameObject::Create("block", root)->transform();
      block->SetLocalPosition({static_cast<float>(b) * 50, 0, 0});
      for (int h = 0; h < 10; ++h) {
        auto* house = GameObject::Create("house", block)->transform();
        house->SetLocalPosition({0, 0, static_cast<float>(h) * 20});
        for (int p = 0; p < 10; ++p) {
          auto* part = GameObject::Create("part", house)->transform();
          part->SetLocalPosition({static_cast<float>(p), 0, 0});
          leaves.push_back(part);
        }
      }
    }
    for (Transform* t : leaves) benchmark::DoNotOptimize(t->Position());
  }
  std::uint64_t Versions() const {
    std::uint64_t sum = 0;
    for (const Transform* t : leaves) sum += t->WorldVersion();
    return sum;
  }
};

void WorldVersionsOfStandingTransforms(benchmark::State& state) {
  Standing s;
  for (auto _ : state) benchmark::DoNotOptimize(s.Versions());
  state.SetItemsProcessed(state.iterations() * static_cast<long>(s.leaves.size()));
}
BENCHMARK(WorldVersionsOfStandingTransforms);

// The root moved and no placement below it was read since: each ask looks up the chain.
void WorldVersionsUnderAnUnreadEdit(benchmark::State& state) {
  Standing s;
  float x = 0;
  for (auto _ : state) {
    s.root->SetLocalPosition({x += 1, 0, 0});
    benchmark::DoNotOptimize(s.Versions());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(s.leaves.size()));
}
BENCHMARK(WorldVersionsUnderAnUnreadEdit);

}  // namespace
