// Animator costs: crowds of 50, 200 and 800 humanoids of 22 bones, each playing a walk-run blend
// tree with an upper-body layer over it, for one update; seen by the camera, out of its view, and
// against writing the same poses straight to the bone transforms. The cost per animator should not
// grow with the crowd.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/animation/AnimationLibrary.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/animation/RigModel.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

using namespace Engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

const char* kController = R"({
  "parameters": [{"name": "Forward", "type": "float", "default": 0.7}],
  "layers": [
    {"name": "Base Layer", "stateMachine": {"default": "Move", "states": [
      {"name": "Move", "blendTree": {"type": "1D", "parameter": "Forward",
        "children": [{"clip": "walk", "threshold": 0.5}, {"clip": "run", "threshold": 1}]}}]}},
    {"name": "UpperBody", "weight": 0.6, "mask": ["Spine"], "stateMachine": {"default": "Idle", "states": [
      {"name": "Idle", "clip": "idle"}]}}]})";

struct Crowd {
  World world;
  std::vector<Animator*> animators;

  Crowd(int count, bool inView) {
    Log::SetMinimumLevel(LogLevel::Warning);
    auto rig = AnimationLibrary::GetAvatar("humanoid");
    auto controller = ParseController(kController, "controllers/bench.json",
                                      [](const std::string& n) { return AnimationLibrary::GetClip(n); });
    GameObject::Create("Camera")->AddComponent<Camera>();
    for (int i = 0; i < count; ++i) {
      GameObject* body = GameObject::Create("Humanoid");
      const float x = static_cast<float>(i % 10) * 1.5f - 7, z = 10.0f + static_cast<float>(i / 10) * 2;
      body->transform()->SetPosition({x, 0, inView ? z : -z});
      BuildRigModel(*rig, body->transform());
      auto* a = body->AddComponent<Animator>();
      a->SetAvatar(rig);
      a->SetRuntimeAnimatorController(controller);
      a->cullingMode = AnimatorCullingMode::CullUpdateTransforms;
      a->SetFloat("Forward", 0.5f + 0.01f * static_cast<float>(i));
      animators.push_back(a);
    }
    world.GetTime().deltaTime = world.GetTime().unscaledDeltaTime = kFrame;
    for (int i = 0; i < 5; ++i) Update();  // past the first-update work
  }
  // One update as the world runs it: the animation system works out the cameras' views once, then
  // steps every animator.
  void Update() { world.GetSystem<AnimationSystem>().Animate(); }
};

void PerAnimator(benchmark::State& state) {
  state.counters["per_animator"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_AnimatorUpdate_Visible(benchmark::State& state) {
  Crowd crowd(static_cast<int>(state.range(0)), true);
  if (!crowd.animators.front()->IsVisible() || !crowd.animators.back()->IsVisible())
    state.SkipWithError("the crowd should be in view");
  for (auto _ : state) crowd.Update();
  PerAnimator(state);
}
BENCHMARK(BM_AnimatorUpdate_Visible)->Arg(50)->Arg(200)->Arg(800);

void BM_AnimatorUpdate_Culled(benchmark::State& state) {
  Crowd crowd(static_cast<int>(state.range(0)), false);
  if (crowd.animators.front()->IsVisible() || crowd.animators.back()->IsVisible())
    state.SkipWithError("the crowd should be out of view");
  for (auto _ : state) crowd.Update();
  PerAnimator(state);
}
BENCHMARK(BM_AnimatorUpdate_Culled)->Arg(50)->Arg(200)->Arg(800);

// The floor under sampling: the same bones given ready-made rotations.
void BM_PosesWrittenStraight(benchmark::State& state) {
  Crowd crowd(static_cast<int>(state.range(0)), true);
  std::vector<std::vector<Transform*>> bones;
  std::vector<std::vector<Quaternion>> poses;
  for (Animator* a : crowd.animators) {
    std::vector<Transform*> b;
    std::vector<Quaternion> p;
    for (Transform* t : a->GetComponentsInChildren<Transform>())
      if (t != a->transform() && t->Name().find(" Shape") == std::string::npos) {
        b.push_back(t);
        p.push_back(t->LocalRotation());
      }
    bones.push_back(std::move(b));
    poses.push_back(std::move(p));
  }
  for (auto _ : state)
    for (std::size_t i = 0; i < bones.size(); ++i)
      for (std::size_t k = 0; k < bones[i].size(); ++k) bones[i][k]->SetLocalRotation(poses[i][k]);
  PerAnimator(state);
}
BENCHMARK(BM_PosesWrittenStraight)->Arg(50)->Arg(200)->Arg(800);

// Reading a controller of N states in a chain (each with a transition to the next) and a rig of N
// bones: the time per state or bone should stay flat as N grows, since names are looked up, not
// searched for.
std::string ChainController(int states) {
  std::string text = R"({"parameters": [{"name": "Go", "type": "trigger"}], "layers": [{"name": "L",
      "stateMachine": {"default": "S0", "states": [)";
  for (int i = 0; i < states; ++i) {
    text += (i ? ", " : "") + std::string(R"({"name": "S)") + std::to_string(i) + R"(", "clip": "idle", )" +
            R"("transitions": [{"to": "S)" + std::to_string((i + 1) % states) +
            R"(", "conditions": [{"mode": "If", "parameter": "Go"}]}]})";
  }
  return text + "]}}]}";
}

void BM_ReadControllerOfStates(benchmark::State& state) {
  Log::SetMinimumLevel(LogLevel::Warning);
  const std::string text = ChainController(static_cast<int>(state.range(0)));
  auto idle = AnimationLibrary::GetClip("idle");
  for (auto _ : state)
    benchmark::DoNotOptimize(ParseController(text, "controllers/bench.json", [&](const std::string&) { return idle; }));
  state.SetComplexityN(state.range(0));
  state.counters["per_state"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadControllerOfStates)->RangeMultiplier(4)->Range(64, 16384)->Complexity();

void BM_ReadRigOfBones(benchmark::State& state) {
  std::string text = R"({"bones": [{"name": "B0"})";
  for (int i = 1; i < state.range(0); ++i)
    text += R"(, {"name": "B)" + std::to_string(i) + R"(", "parent": "B)" + std::to_string(i - 1) + R"("})";
  text += "]}";
  for (auto _ : state) benchmark::DoNotOptimize(ParseAvatar(text, "rigs/bench.json"));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadRigOfBones)->RangeMultiplier(4)->Range(64, 16384)->Complexity();

}  // namespace
