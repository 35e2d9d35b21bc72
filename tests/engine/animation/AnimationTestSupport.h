#pragma once
// Small clips and controllers written inline, and an object to play them on.
#include <map>
#include <memory>
#include <string>

#include "engine/animation/AnimationData.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"

namespace Engine::Testing {

// Clips by name: "walk" (1 s loop, 1.5 m/s forward, "Step" events at 0 and 0.5), "idle" (1 s loop,
// still), "long" (2 s loop), "once" (1 s, no loop, "Once" event at 0.5).
inline std::shared_ptr<const AnimationClip> TestClip(const std::string& name) {
  static const std::map<std::string, std::string> texts = {
      {"walk", R"({"length": 1, "loop": true, "rootMotion": {"velocity": [0, 0, 1.5]},
                   "events": [{"time": 0, "function": "Step", "argument": "left"},
                              {"time": 0.5, "function": "Step", "argument": "right"}],
                   "keys": [{"time": 0, "bones": {"LeftUpperLeg": [0, 0, 0]}},
                            {"time": 0.5, "bones": {"LeftUpperLeg": [30, 0, 0]}},
                            {"time": 1, "bones": {"LeftUpperLeg": [0, 0, 0]}}]})"},
      {"idle", R"({"length": 1, "loop": true, "keys": [{"time": 0, "bones": {"LeftUpperLeg": [0, 0, 0]}}]})"},
      {"long", R"({"length": 2, "loop": true})"},
      {"once", R"({"length": 1, "events": [{"time": 0.5, "function": "Once"}]})"},
  };
  static std::map<std::string, std::shared_ptr<const AnimationClip>> made;
  auto it = texts.find(name);
  if (it == texts.end()) return nullptr;
  auto& clip = made[name];
  if (!clip) clip = ParseClip(it->second, "clips/" + name + ".json");
  return clip;
}

inline std::shared_ptr<const AnimatorController> TestController(const std::string& text) {
  return ParseController(text, "controllers/test.json", TestClip);
}

// One layer whose machine holds the given states (JSON array text), starting at the first named.
inline std::string OneLayer(const std::string& parameters, const std::string& states, const std::string& first,
                            const std::string& extra = "") {
  return R"({"parameters": [)" + parameters + R"(], "layers": [{"name": "Base Layer", "stateMachine": {"default": ")" +
         first + R"(", "states": [)" + states + "]" + extra + "}}]}";
}

inline Animator* AnimatedObject(const std::string& controllerText, const char* name = "Animated") {
  auto* go = GameObject::Create(name);
  auto* a = go->AddComponent<Animator>();
  a->SetRuntimeAnimatorController(TestController(controllerText));
  return a;
}

}  // namespace Engine::Testing
