#pragma once
// The running world: scenes and their objects, the clock, the frame, routines and engine systems.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Lookups.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"

namespace Engine {

namespace detail {
struct WorldAccess;
}

struct WorldSettings {
  std::uint64_t seed = 1;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  // Frames a background load takes to reach 0.9.
  int asyncLoadFrames = 3;
};

// An engine service stepped with the frame (physics, input, animation, rendering...).
//
// Run order: every hook (BeginFrame, BeforeFixedStep, FixedStep, Animate, Render, EndFrame,
// OnSceneUnloaded, and the state hash) goes to the systems in the order they were made, that is, of
// their first GetSystem.
// A system that must run after another makes that one in its own constructor: EventSystem makes
// InputSystem first, so pointers are processed on this frame's input.
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void BeginFrame() {}                   // before the fixed steps: input
  virtual void BeforeFixedStep(float /*dt*/) {}  // after components' fixed step, before any system's
  virtual void FixedStep(float /*dt*/) {}        // after components' fixed step: physics and contacts
  virtual void Animate() {}                      // after the frame step and routines
  virtual void Render() {}                       // after the late step
  virtual void EndFrame() {}                     // after end-of-frame routines
  virtual void OnSceneUnloaded(Scene&) {}
  virtual std::uint64_t StateHash() const { return 0; }
};

class World {
 public:
  explicit World(WorldSettings settings = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world that static facades (Time, SceneManager, Templates, Destroy...) act on.
  static World* Current();
  static World& Require();
  // Unique for every world made in this process, unlike its address.
  std::uint64_t Id() const { return id_; }
  // True while the world tears itself down, so systems can keep from calling back into components.
  bool IsDestroying() const { return destroying_; }

  // One frame of the given real length.
  void Step(float frameSeconds);
  // Frames of a fixed length until the given real time has passed.
  void Advance(float seconds, float frameSeconds = 1.0f / 60.0f);

  TimeState& GetTime() { return time_; }
  const TimeState& GetTime() const { return time_; }
  // The process's one generator (Random::Shared), not the world's own: each world reseeds it with
  // WorldSettings::seed when it is made, and a later world reseeds it again; nothing restores it.
  Random& GetRandom() { return Random::Shared(); }

  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // Deferred to the end of the frame (or after delay seconds of game time).
  void Destroy(Object* object, float delay = 0);
  void DestroyImmediate(Object* object);
  void DontDestroyOnLoad(GameObject* object);
  // Application lifecycle, sent to every live component.
  void ApplicationPause(bool paused);
  void ApplicationQuit();
  // Calls OnGUI on every live component; the GUI system decides when.
  void CallGuiHooks();

  std::vector<Scene*> LoadedScenes() const;  // in load order, the persistent scene last
  Scene* ActiveScene() const { return activeScene_; }
  Scene* PersistentScene() const { return persistent_.get(); }
  std::size_t LiveObjectCount() const;
  std::size_t LiveComponentCount() const;
  // A hash over every object's name, activity, placement and the clock; the same run gives the same hash.
  std::uint64_t StateHash() const;

  // The world's T, made on first use with T(World&) and run after every system made before it.
  template <class T>
  T& GetSystem() {
    auto it = systemIndex_.find(std::type_index(typeid(T)));
    if (it != systemIndex_.end()) return static_cast<T&>(*systems_[it->second]);
    auto owned = std::make_unique<T>(*this);
    T& ref = *owned;
    systemIndex_[std::type_index(typeid(T))] = systems_.size();
    systems_.push_back(std::move(owned));
    return ref;
  }
  template <class T>
  T* FindSystem() const {
    auto it = systemIndex_.find(std::type_index(typeid(T)));
    return it == systemIndex_.end() ? nullptr : static_cast<T*>(systems_[it->second].get());
  }

  // Registration, also reached through SceneManager::Register and Templates::Register.
  void RegisterScene(std::string name, int buildIndex, SceneManager::Builder builder);
  void RegisterTemplate(std::string name, Templates::Recipe recipe);
  bool SetActiveScene(Scene* scene);
  Event<Scene&> sceneUnloaded;
  Event<Scene&, LoadSceneMode> sceneLoaded;
  Event<Scene*, Scene*> activeSceneChanged;
  Event<bool> applicationPaused;
  Event<> applicationQuitting;

  // The routines running in this world, for tests and tools; components start and stop their own.
  bool IsRoutineRunning(RoutineHandle handle) const;
  std::size_t RunningRoutineCount() const;

  // Hooks wait while a recipe or scene builder runs, so values set after AddComponent are in
  // place before Awake. Nested calls are counted.
  void SuspendActivation();
  void ResumeActivation();
  bool ActivationSuspended() const { return suspendDepth_ > 0; }

 private:
  // The plumbing of the core's facades (Component, SceneManager, Templates, GameObject, Transform),
  // reached through detail::WorldAccess (engine/core/detail/WorldAccess.h).
  friend struct detail::WorldAccess;
  RoutineHandle StartRoutine(Component* owner, Routine routine);
  void StopRoutine(Component* owner, RoutineHandle handle);
  void StopAllRoutines(const Component* owner);
  void AddInvoke(Component* owner, std::string name, float delay, float rate, std::function<void()> call);
  void CancelInvokes(const Component* owner, std::string_view name, bool all);
  bool IsInvoking(const Component* owner, std::string_view name, bool any) const;
  struct SceneEntry {
    std::string name;
    int buildIndex;
    SceneManager::Builder builder;
  };
  const SceneEntry* FindSceneEntry(std::string_view name) const;
  const SceneEntry* FindSceneEntry(int buildIndex) const;
  std::shared_ptr<AsyncOperation> RequestLoad(const SceneEntry& entry, LoadSceneMode mode, bool background);
  std::shared_ptr<AsyncOperation> RequestUnload(Scene* scene);
  const Templates::Recipe* FindRecipe(std::string_view name) const;
  GameObject* Prototype(std::string_view name);
  GameObject* InstantiateTemplate(std::string_view name, const Vector3* position, const Quaternion* rotation,
                                  Transform* parent);
  std::vector<std::string> TemplateNames() const;
  // Component and object states kept in step with active flags.
  void Reconcile(GameObject* object);
  void ReconcileComponent(Component* component);
  void OnParentChanged(GameObject* object);
  // The object's components may now be found by a look-up: remembered answers they change go.
  void NoteFindable(GameObject* object);

  struct RoutineEntry {
    std::uint64_t id;
    Component* owner;
    std::shared_ptr<ObjectLife> ownerLife;
    Routine::Handle handle;
    bool stopped = false;
    bool running = false;
  };
  struct InvokeEntry {
    Component* owner;
    std::shared_ptr<ObjectLife> ownerLife;
    std::string name;
    double due;
    float rate;  // below 0: once
    std::function<void()> call;
    bool cancelled = false;
  };
  struct DelayedDestroy {
    Object* object;
    std::shared_ptr<ObjectLife> life;
    double due;
  };
  struct PendingLoad {
    std::shared_ptr<AsyncOperation> op;
    const SceneEntry* entry = nullptr;
    Scene* unloadTarget = nullptr;
    bool background = false;
  };

  void ProcessSceneRequests();
  void LoadNow(const SceneEntry& entry, LoadSceneMode mode);
  void UnloadNow(Scene* scene);
  Scene* NewScene(std::string name, int buildIndex);
  void FlushStarts();
  void ResumeRoutines(WaitKind phase);
  bool Resume(RoutineEntry& entry);
  void RunInvokes();
  void ProcessDestroys();
  void DestroyObjectNow(GameObject* object);
  void DestroyComponentNow(Component* component);
  void TearDownHierarchy(GameObject* object);
  void AddBehaviour(Component* c);
  void RemoveBehaviour(Component* c);
  void CompactBehaviours();
  void FlushDeferredActivation();
  // True when every object's component states match its activity, so a walk that changes no
  // activity can stop.
  bool Settled() const;
  GameObject* BuildFromRecipe(std::string_view name, Scene* scene, const std::function<void(GameObject*)>& place);
  bool ReconcileComponentState(Component* c, const std::shared_ptr<ObjectLife>& objectLife);
  Scene* TargetScene();
  void CompactScenes();
  void CompactRoutines();
  void MoveToScene(GameObject* object, Scene* scene);

  WorldSettings settings_;
  TimeState time_;
  double accumulator_ = 0;

  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> persistent_;
  std::unique_ptr<Scene> templateScene_;
  Scene* activeScene_ = nullptr;
  Scene* buildingScene_ = nullptr;
  int nextSceneHandle_ = 1;
  std::vector<SceneEntry> sceneEntries_;
  std::vector<PendingLoad> pendingLoads_;

  std::map<std::string, Templates::Recipe, std::less<>> recipes_;
  std::map<std::string, GameObject*, std::less<>> prototypes_;

  std::vector<Component*> behaviours_;
  bool behavioursDirty_ = false;
  std::vector<Component*> pendingStarts_;

  std::vector<RoutineEntry> routines_;
  std::uint64_t nextRoutineId_ = 1;
  std::vector<InvokeEntry> invokes_;

  std::vector<GameObject*> destroyObjects_;
  std::vector<Component*> destroyComponents_;
  std::vector<DelayedDestroy> delayedDestroys_;
  bool scenesDirty_ = false;

  int suspendDepth_ = 0;
  int unsettled_ = 0;  // activation or destroy hooks running
  std::vector<Ref<GameObject>> deferredActivation_;

  std::vector<std::unique_ptr<WorldSystem>> systems_;
  std::unordered_map<std::type_index, std::size_t> systemIndex_;

  World* previous_ = nullptr;
  std::uint64_t id_;
  bool destroying_ = false;
};

// Static conveniences on the current world.
void Destroy(Object* object, float delay = 0);
void DestroyImmediate(Object* object);
void DontDestroyOnLoad(GameObject* object);

namespace detail {
template <class T, bool IncludeInactive>
struct FoundOfType {
  static bool Matches(const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }
  static inline LookupSlot slot{&Matches};
};

template <class T>
T* SearchObjectOfType(const World& w, bool includeInactive) {
  T* found = nullptr;
  for (Scene* s : w.LoadedScenes()) {
    s->ForEachObject([&](GameObject* go) {
      if (!found && (includeInactive || go->ActiveInHierarchy())) found = go->GetComponent<T>();
    });
    if (found) return found;
  }
  return nullptr;
}
}  // namespace detail

// The first component of the type in the loaded scenes (active objects unless asked otherwise).
// The answer is remembered (engine/core/Lookups.h): a miss until a component of the type is added,
// activated or moved between scenes; a hit while it lives and, unless inactive ones count, stays
// active. Either way it is what a search of the scenes would answer.
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  World* w = World::Current();
  if (!w) return nullptr;
  detail::LookupSlot& slot = includeInactive ? detail::FoundOfType<T, true>::slot : detail::FoundOfType<T, false>::slot;
  if (slot.worldId == w->Id()) {
    if (!slot.found) return nullptr;
    if (const Component* c = slot.component.Get(); c && (includeInactive || c->gameObject()->ActiveInHierarchy()))
      return static_cast<T*>(slot.found);
  }
  T* found = detail::SearchObjectOfType<T>(*w, includeInactive);
  Component* component = nullptr;
  if constexpr (std::is_base_of_v<Component, T>)
    component = found;
  else
    component = dynamic_cast<Component*>(found);
  detail::RememberLookup(slot, w->Id(), component, found);
  return found;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<T*> out;
  World* w = World::Current();
  if (!w) return out;
  for (Scene* s : w->LoadedScenes())
    s->ForEachObject([&](GameObject* go) {
      if (includeInactive || go->ActiveInHierarchy())
        for (auto* c : go->GetComponents<T>()) out.push_back(c);
    });
  return out;
}

}  // namespace Engine
