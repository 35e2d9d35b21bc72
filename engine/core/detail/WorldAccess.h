#pragma once
// The world's plumbing for the core's own facades: Component's routines and delayed calls,
// SceneManager's loads, Templates' recipes, and the activity bookkeeping of GameObject and
// Component. Included by engine/core sources only; game code uses the facades.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/World.h"

namespace Engine::detail {

struct WorldAccess {
  using SceneEntry = World::SceneEntry;

  // ---- routines and delayed calls, for Component
  static RoutineHandle StartRoutine(World& w, Component* owner, Routine routine) {
    return w.StartRoutine(owner, std::move(routine));
  }
  static void StopRoutine(World& w, Component* owner, RoutineHandle handle) { w.StopRoutine(owner, handle); }
  static void StopAllRoutines(World& w, const Component* owner) { w.StopAllRoutines(owner); }
  static void AddInvoke(World& w, Component* owner, std::string name, float delay, float rate,
                        std::function<void()> call) {
    w.AddInvoke(owner, std::move(name), delay, rate, std::move(call));
  }
  static void CancelInvokes(World& w, const Component* owner, std::string_view name, bool all) {
    w.CancelInvokes(owner, name, all);
  }
  static bool IsInvoking(const World& w, const Component* owner, std::string_view name, bool any) {
    return w.IsInvoking(owner, name, any);
  }

  // ---- scenes, for SceneManager
  static const SceneEntry* FindSceneEntry(const World& w, std::string_view name) { return w.FindSceneEntry(name); }
  static const SceneEntry* FindSceneEntry(const World& w, int buildIndex) { return w.FindSceneEntry(buildIndex); }
  static std::shared_ptr<AsyncOperation> RequestLoad(World& w, const SceneEntry& entry, LoadSceneMode mode,
                                                     bool background) {
    return w.RequestLoad(entry, mode, background);
  }
  static std::shared_ptr<AsyncOperation> RequestUnload(World& w, Scene* scene) { return w.RequestUnload(scene); }

  // ---- templates, for Templates
  static const Templates::Recipe* FindRecipe(const World& w, std::string_view name) { return w.FindRecipe(name); }
  static GameObject* Prototype(World& w, std::string_view name) { return w.Prototype(name); }
  static GameObject* InstantiateTemplate(World& w, std::string_view name, const Vector3* position,
                                         const Quaternion* rotation, Transform* parent) {
    return w.InstantiateTemplate(name, position, rotation, parent);
  }
  static std::vector<std::string> TemplateNames(const World& w) { return w.TemplateNames(); }

  // ---- activity, for GameObject, Component and Transform: component states follow active flags
  static void Reconcile(World& w, GameObject* object) { w.Reconcile(object); }
  static void ReconcileComponent(World& w, Component* component) { w.ReconcileComponent(component); }
  static void OnParentChanged(World& w, GameObject* object) { w.OnParentChanged(object); }
};

}  // namespace Engine::detail
