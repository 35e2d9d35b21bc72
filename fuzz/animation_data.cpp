// Arbitrary text as each kind of animation data file: the first byte picks rig, clip or
// controller. Whatever reads without error is then used: clips sampled, rigs built and bound,
// controllers stepped on an animator with their parameters set from the input.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/animation/AnimationData.h"
#include "engine/animation/Animator.h"
#include "engine/animation/RigModel.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace Engine;

namespace {

// Resolves the clip names a fuzzed controller may use. Both clips are parsed once and shared by
// later inputs; any other name gives null, so the parser also meets clips that don't exist.
std::shared_ptr<const AnimationClip> KnownClip(const std::string& name) {
  static const auto walk = ParseClip(R"({"length": 1, "loop": true, "rootMotion": {"velocity": [0, 0, 1.5]},
      "events": [{"time": 0, "function": "Step"}, {"time": 0.5, "function": "Step"}],
      "keys": [{"time": 0, "bones": {"LeftUpperLeg": [0, 0, 0], "Body": [0, 5, 0]}},
               {"time": 0.5, "bones": {"LeftUpperLeg": [30, 0, 0]}}],
      "curves": [{"path": "Body", "property": "localPosition.y", "keys": [[0, 0], [1, 1]]}]})",
                                     "clips/walk.json");
  // The event at time 1 lies past the clip's end at 0.5.
  static const auto once =
      ParseClip(R"({"length": 0.5, "events": [{"time": 1, "function": "End"}]})", "clips/once.json");
  if (name == "walk") return walk;
  if (name == "once") return once;
  return nullptr;
}

// A fixed rig for the controller runs. It has the LeftUpperLeg and Body bones that the walk clip
// keys, and of the two names listed for LeftUpperLeg only thigh.L is among its bones.
std::shared_ptr<const Avatar> KnownRig() {
  static const auto rig =
      ParseAvatar(R"({"bones": [{"name": "root"}, {"name": "hips", "parent": "root", "position": [0, 1, 0]},
      {"name": "thigh.L", "parent": "hips", "position": [-0.1, 0, 0]}, {"name": "Body", "parent": "root"}],
      "human": {"Hips": "hips", "LeftUpperLeg": ["thigh.L", "LeftUpLeg"]}})",
                  "rigs/fuzz.json");
  return rig;
}

// Steps the controller for eight frames, setting every parameter before each one from the next
// input byte.
void Play(World& world, std::shared_ptr<const Avatar> rig, std::shared_ptr<const AnimatorController> controller,
          std::string_view input) {
  GameObject* go = GameObject::Create("Fuzzed");
  BuildRigModel(*rig, go->transform(), RigNaming::Rig, false);
  auto* a = go->AddComponent<Animator>();
  a->SetAvatar(rig);
  a->SetRuntimeAnimatorController(controller);
  a->applyRootMotion = true;
  std::size_t at = 0;
  for (int frame = 0; frame < 8; ++frame) {
    for (const auto& p : controller->parameters) {
      // A signed byte over 16 gives -8 to 7.9375: byte 24 becomes 1.5, which an Int parameter cuts
      // to 1. Once the input runs out the value is 0, so bools go false and no more triggers are
      // set.
      const float v = at < input.size() ? static_cast<float>(static_cast<std::int8_t>(input[at++])) / 16.0f : 0;
      switch (p.type) {
        case ParameterType::Float:
          a->SetFloat(p.hash, v, 0.1f, 0.02f);
          break;
        case ParameterType::Int:
          a->SetInteger(p.hash, static_cast<int>(v));
          break;
        case ParameterType::Bool:
          a->SetBool(p.hash, v > 0);
          break;
        case ParameterType::Trigger:
          if (v > 0) a->SetTrigger(p.hash);
          break;
      }
    }
    // One long frame of 0.3 s among the short ones makes the animator take a large jump in time.
    world.Step(frame == 3 ? 0.3f : 0.02f);
  }
  // The state queries must hold up on every layer, whatever state the steps left it in.
  for (int l = 0; l < a->layerCount(); ++l) {
    (void)a->GetCurrentAnimatorStateInfo(l);
    (void)a->GetNextAnimatorStateInfo(l);
    (void)a->GetCurrentAnimatorClipInfo(l);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte is the selector, so empty input has nothing to choose by, and size - 1 below
  // would wrap around.
  if (size == 0) return 0;
  static const bool quiet = [] {
    Log::SetConsole(false);
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    switch (data[0] % 3) {
      case 0: {
        auto rig = ParseAvatar(text, "rigs/fuzz.json");
        // Made after the parse, so refused text throws before a world is built.
        World world;
        GameObject* go = GameObject::Create("Model");
        // The selector's quotient picks the naming: byte 0 gives value 0, byte 3 gives value 1,
        // and both still land in this case.
        BuildRigModel(*rig, go->transform(), static_cast<RigNaming>(data[0] / 3 % 2), false);
        auto* a = go->AddComponent<Animator>();
        a->SetAvatar(rig);
        // Asks for every human bone, including those the fuzzed rig doesn't map.
        for (int h = 0; h < kHumanBoneCount; ++h) (void)a->GetBoneTransform(static_cast<HumanBone>(h));
        break;
      }
      case 1: {
        auto clip = ParseClip(text, "clips/fuzz.json");
        // Times before the start, at the end and at three lengths go through LocalTime first, as a
        // track is sampled in clip time.
        for (std::size_t t = 0; t < clip->tracks.size(); ++t)
          for (float s : {-1.0f, 0.0f, 0.3f, clip->length * 0.5f, clip->length, clip->length * 3})
            (void)clip->SampleTrack(t, clip->LocalTime(s));
        for (const auto& c : clip->curves)
          for (float s : {0.0f, 0.25f, clip->length}) (void)c.Evaluate(s);
        break;
      }
      default: {
        // The same text is both the controller and the source of its parameter values, so a
        // leading brace (123) sets the first one to 7.6875.
        auto controller = ParseController(text, "controllers/fuzz.json", KnownClip);
        World world;
        Play(world, KnownRig(), controller, text);
        break;
      }
    }
  } catch (const AnimationDataError&) {}
  // Only AnimationDataError counts as a refusal; another exception type escapes and ends the run
  // as a crash.
  return 0;
}
