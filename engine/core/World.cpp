/*
 * Runs a world of scenes, game objects and components, and owns the frame loop that drives them.
 * Step advances the clocks, applies queued scene loads, then calls component hooks, systems,
 * routines and delayed calls in a fixed order, and finishes with queued destroys and compaction.
 * Reconcile turns changes of activity into Awake, OnEnable and OnDisable, and queues Start for the
 * next FlushStarts. Hooks may create or destroy things at nearly any point, so lists are walked by
 * index, removed entries become null or flagged, and compaction waits for the end of the frame.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/core/HookCall.h"
#include "engine/core/Log.h"

namespace Engine {
namespace {

// The world that static helpers act on. Step, ApplicationPause and ApplicationQuit set it on
// entry, so hooks reach the world that is calling them even when several exist.
World* g_current = nullptr;
std::uint64_t g_nextWorldId = 1;

// FNV-1a over the bytes that describe the world.
struct Hasher {
  std::uint64_t h = 1469598103934665603ULL;
  void Bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 1099511628211ULL;
    }
  }
  // The terminating zero is hashed too, so the pair "ab", "c" gives a different byte stream from
  // "a", "bc".
  void Str(const std::string& s) { Bytes(s.data(), s.size() + 1); }
  void Int(std::int64_t v) { Bytes(&v, sizeof v); }
  // Quantised so that the hash names a state, not float noise below a micrometre.
  void Real(double v) { Int(static_cast<std::int64_t>(std::llround(v * 1e4))); }
};

// Marks a stretch in which hooks run while component states may lag behind their objects.
struct Unsettled {
  // A depth rather than a flag: a hook run under one guard can destroy an object and open a
  // second, and leaving the inner stretch must not end the outer one.
  explicit Unsettled(int& depth) : depth_(depth) { ++depth_; }
  ~Unsettled() { --depth_; }
  Unsettled(const Unsettled&) = delete;
  Unsettled& operator=(const Unsettled&) = delete;
  int& depth_;
};

}  // namespace

World::World(WorldSettings settings) : settings_(settings), id_(g_nextWorldId++) {
  // Worlds stack: the newest becomes current, and the destructor hands the role back to the one
  // remembered here.
  previous_ = g_current;
  g_current = this;
  time_.fixedDeltaTime = settings.fixedDeltaTime;
  time_.maximumDeltaTime = settings.maximumDeltaTime;
  Random::Shared().InitState(settings.seed);
  persistent_.reset(new Scene("DontDestroyOnLoad", -1, nextSceneHandle_++));
  templateScene_.reset(new Scene("Templates", -1, nextSceneHandle_++));
  templateScene_->loaded_ = false;
  activeScene_ = NewScene("Untitled", -1);
}

World::~World() {
  // Hooks fired during teardown must find this world, whichever one was current before. With
  // destroying_ set, Settled() is false, so Reconcile takes no shortcut from here on.
  g_current = this;
  destroying_ = true;
  // Objects first, so components can still reach the systems they registered with.
  for (auto& s : scenes_)
    for (GameObject* go : s->GetRootGameObjects()) DestroyObjectNow(go);
  for (GameObject* go : persistent_->GetRootGameObjects()) DestroyObjectNow(go);
  for (GameObject* go : templateScene_->GetRootGameObjects()) DestroyObjectNow(go);
  // DestroyObjectNow skips transforms when it stops routines, so a routine owned by a transform
  // can still hold its coroutine frame here.
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  scenes_.clear();
  persistent_.reset();
  templateScene_.reset();
  systems_.clear();
  g_current = previous_;
}

World* World::Current() { return g_current; }

World& World::Require() {
  if (!g_current) throw std::logic_error("No engine world is running");
  return *g_current;
}

// ---- the frame ----------------------------------------------------------------------------------

void World::Step(float frameSeconds) {
  // NaN, infinity and negative lengths become a frame of zero length; the hooks still run, but no
  // clock moves.
  if (!std::isfinite(frameSeconds) || frameSeconds < 0) frameSeconds = 0;
  World* outer = g_current;
  g_current = this;

  // The cap limits how far game time can jump. With a maximum of 0.1, a frame of 0.5 s moves
  // unscaledTime by 0.1, while realtimeSinceStartup below takes the full 0.5.
  float dt = std::min(frameSeconds, time_.maximumDeltaTime);
  time_.frameCount++;
  time_.unscaledDeltaTime = dt;
  time_.deltaTime = dt * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += dt;
  time_.realtimeSinceStartup += frameSeconds;

  // Requested loads take effect now, so the new scene's first frame reads 0 since its load.
  ProcessSceneRequests();

  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->BeginFrame();
  FlushStarts();

  // Time is saved up and spent in whole fixed steps. With a step of 0.02 and an empty accumulator,
  // a deltaTime of 0.05 runs two steps and carries 0.01 into the next frame.
  accumulator_ += time_.deltaTime;
  // Read once per frame, so a hook that changes fixedDeltaTime affects the next frame's loop, not
  // this one.
  const double fixed = time_.fixedDeltaTime;
  // A step length of zero or less must skip the loop, which would otherwise never end. The 1e-9
  // lets a step run when rounding leaves the sum a hair short; that can push the accumulator
  // slightly below zero, hence the clamp after the loop.
  while (fixed > 0 && accumulator_ + 1e-9 >= fixed) {
    accumulator_ -= fixed;
    time_.fixedStepCount++;
    time_.fixedTime += fixed;
    time_.inFixedStep = true;
    FlushStarts();
    // The count is fixed up front, so behaviours added by a hook wait for the next pass. One
    // removed by a hook leaves a null slot, which keeps the other positions valid.
    for (std::size_t i = 0, n = behaviours_.size(); i < n; ++i) {
      Component* c = behaviours_[i];
      if (c && c->started_) CallHook(c, "FixedUpdate", [c] { c->FixedUpdate(); });
    }
    // Every system finishes its preparation before the first one steps, so a step can rely on what
    // other systems prepared.
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->BeforeFixedStep(static_cast<float>(fixed));
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->FixedStep(static_cast<float>(fixed));
    ResumeRoutines(WaitKind::FixedStep);
    time_.inFixedStep = false;
  }
  // Keep fixed time in step with game time to float precision.
  if (accumulator_ < 0) accumulator_ = 0;

  FlushStarts();
  for (std::size_t i = 0, n = behaviours_.size(); i < n; ++i) {
    Component* c = behaviours_[i];
    if (c && c->started_) CallHook(c, "Update", [c] { c->Update(); });
  }
  // This phase also serves the waits on seconds, real seconds, predicates and other routines, so
  // they resume after Update and before LateUpdate.
  ResumeRoutines(WaitKind::NextFrame);
  RunInvokes();

  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->Animate();

  // Components enabled during Update, a routine or a delayed call get their Start here, in time
  // for this frame's LateUpdate.
  FlushStarts();
  for (std::size_t i = 0, n = behaviours_.size(); i < n; ++i) {
    Component* c = behaviours_[i];
    if (c && c->started_) CallHook(c, "LateUpdate", [c] { c->LateUpdate(); });
  }

  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->Render();
  ResumeRoutines(WaitKind::EndOfFrame);
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->EndFrame();

  // Destroys come first because they leave the null slots and dead entries that the compaction
  // calls sweep up. Compacting earlier would shift entries under the index loops above.
  ProcessDestroys();
  CompactBehaviours();
  CompactRoutines();
  CompactScenes();

  // If no world was current before the frame, this one stays current afterwards instead of leaving
  // none.
  g_current = outer ? outer : this;
}

void World::Advance(float seconds, float frameSeconds) {
  // Written as negated comparisons so that NaN is refused along with zero and negative values.
  if (!(frameSeconds > 0) || !(seconds > 0)) return;
  // A whole number of frames, rounded, so float frame lengths do not add a stray frame.
  auto frames = static_cast<std::int64_t>(std::llround(static_cast<double>(seconds) / frameSeconds));
  // For seconds = 1 and frameSeconds = 0.1f the quotient is about 9.99999985, which rounds to ten
  // steps where truncation would give nine. A span under half a frame runs no step at all.
  for (std::int64_t i = 0; i < frames; ++i) Step(frameSeconds);
}

// Start may enable further components, which append to this list; the size is read again on each
// turn, so they are started in the same pass.
void World::FlushStarts() {
  for (std::size_t i = 0; i < pendingStarts_.size(); ++i) {
    Component* c = pendingStarts_[i];
    if (!c) continue;
    pendingStarts_[i] = nullptr;
    c->pendingStart_ = false;
    // A component switched off before its turn loses its place without being started. As both
    // flags are then false, ReconcileComponentState queues it again when it is next enabled.
    if (c->live_ && !c->started_) {
      c->started_ = true;
      CallHook(c, "Start", [c] { c->Start(); });
    }
  }
  pendingStarts_.clear();
}

void World::AddBehaviour(Component* c) {
  // Components that only hold state would cost a call per hook per frame for nothing.
  if (c->passive_) return;
  // The slot number is kept on the component so that RemoveBehaviour can clear it without a
  // search.
  c->behaviourIndex_ = static_cast<int>(behaviours_.size());
  behaviours_.push_back(c);
}

void World::RemoveBehaviour(Component* c) {
  if (c->behaviourIndex_ >= 0) {
    // The slot is nulled, not erased, because a hook loop may be walking the list by index at this
    // moment.
    behaviours_[static_cast<std::size_t>(c->behaviourIndex_)] = nullptr;
    c->behaviourIndex_ = -1;
    behavioursDirty_ = true;
  }
}

void World::CompactBehaviours() {
  if (!behavioursDirty_) return;
  // Erasing keeps the remaining order, so hooks go on running in the order in which components
  // were enabled; the stored slot numbers then have to be rewritten to match.
  std::erase(behaviours_, nullptr);
  for (std::size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->behaviourIndex_ = static_cast<int>(i);
  behavioursDirty_ = false;
}

// ---- activation ---------------------------------------------------------------------------------

void World::SuspendActivation() { ++suspendDepth_; }

void World::ResumeActivation() {
  // Suspensions nest, and only the outermost resume runs the deferred hooks. A resume without a
  // matching suspend is ignored.
  if (suspendDepth_ > 0 && --suspendDepth_ == 0) FlushDeferredActivation();
}

void World::FlushDeferredActivation() {
  // Hooks may create more objects; they are handled in the same pass.
  for (std::size_t i = 0; i < deferredActivation_.size(); ++i) {
    GameObject* go = deferredActivation_[i].Get();
    if (!go) continue;
    // Cleared before the hooks run, so an object that is deferred again by one of them can be
    // queued again.
    go->awaitingActivation_ = false;
    Reconcile(go);
  }
  deferredActivation_.clear();
}

// Brings one component in line with its object's activity: Awake once, then OnEnable or OnDisable
// as needed. Returns false when a hook has destroyed the object, and the caller must then stop
// touching it; objectLife outlives the object and so can still be asked.
bool World::ReconcileComponentState(Component* c, const std::shared_ptr<ObjectLife>& objectLife) {
  GameObject* go = c->gameObject_;
  if (c == go->transform_) return true;
  // Hooks run from here while the states of the rest of the hierarchy may still lag behind.
  const Unsettled unsettled(unsettled_);
  // Awake depends on the object alone, so a disabled component on an active object is awakened
  // too, but not enabled.
  if (go->activeInHierarchy_ && !c->awakened_) {
    // Set before the call, so a hook that leads back into this method cannot trigger a second
    // Awake.
    c->awakened_ = true;
    // Held across the hook, which may destroy the component.
    auto life = c->Life();
    CallHook(c, "Awake", [c] { c->Awake(); });
    if (!objectLife->alive || !life->alive) return objectLife->alive;
  }
  // Worked out after Awake, which may have disabled the component, deactivated its object or asked
  // for its destruction.
  bool wantLive = go->activeInHierarchy_ && c->enabled_ && !c->destroyPending_;
  if (wantLive && !c->live_) {
    c->live_ = true;
    AddBehaviour(c);
    // Start is queued once in a component's life. The two flags stop a component that is toggled
    // off and on from being queued twice or started again.
    if (!c->started_ && !c->pendingStart_) {
      c->pendingStart_ = true;
      pendingStarts_.push_back(c);
    }
    CallHook(c, "OnEnable", [c] { c->OnEnable(); });
  } else if (!wantLive && c->live_) {
    c->live_ = false;
    RemoveBehaviour(c);
    CallHook(c, "OnDisable", [c] { c->OnDisable(); });
  }
  return objectLife->alive;
}

void World::ReconcileComponent(Component* c) {
  GameObject* go = c->gameObject_;
  // While activation is suspended the whole object is queued, not the single component; the flag
  // keeps an object with several changed components from being queued more than once.
  if (suspendDepth_ > 0) {
    if (!go->awaitingActivation_) {
      go->awaitingActivation_ = true;
      deferredActivation_.emplace_back(go);
    }
    return;
  }
  ReconcileComponentState(c, go->Life());
}

// True when no component can be out of step with its object. Pending component destroys count as
// unsettled because destroyPending_ makes ReconcileComponentState want the component disabled,
// which a check of the object's activity alone would miss.
bool World::Settled() const {
  return suspendDepth_ == 0 && unsettled_ == 0 && !destroying_ && deferredActivation_.empty() &&
         destroyComponents_.empty();
}

void World::Reconcile(GameObject* go) {
  // Works from the top down: this object's activity is computed from its parent's, so the parent
  // must be up to date before its children are visited.
  Transform* parent = go->transform_->Parent();
  bool parentActive = !parent || parent->gameObject()->activeInHierarchy_;
  bool wasActive = go->activeInHierarchy_;
  // Objects in the template scene are inactive whatever their own switch says, which keeps
  // prototypes from receiving Awake or OnEnable.
  go->activeInHierarchy_ = go->activeSelf_ && parentActive && go->scene_ != templateScene_.get();
  if (go->activeInHierarchy_ && !wasActive) NoteFindable(go);
  // With every state in step and this object's activity as it was, no hook below would run.
  if (go->activeInHierarchy_ == wasActive && Settled()) return;
  // Under suspension the hooks are put off, yet the walk still goes on to the children, so
  // activeInHierarchy_ is correct throughout the subtree while it is being built.
  if (suspendDepth_ > 0) {
    if (!go->awaitingActivation_) {
      go->awaitingActivation_ = true;
      deferredActivation_.emplace_back(go);
    }
  } else if (go->components_.size() > 1) {
    // Held across the hooks, which may destroy the object; an object with only its transform has none.
    auto life = go->Life();
    // Indexed with the size read each time, since a hook may add components to this object; those
    // are then handled in the same loop.
    for (std::size_t i = 0; i < go->components_.size(); ++i) {
      if (!ReconcileComponentState(go->components_[i].get(), life)) return;
    }
    // Routines end when the object becomes inactive. Disabling just the component leaves them
    // running, as ReconcileComponentState does not stop them.
    if (wasActive && !go->activeInHierarchy_ && !routines_.empty())
      for (auto& c : go->components_) StopAllRoutines(c.get());
  } else if (wasActive && !go->activeInHierarchy_ && !routines_.empty()) {
    StopAllRoutines(go->transform_);
  }
  Transform* t = go->transform_;
  for (std::size_t i = 0; i < t->children_.size(); ++i) Reconcile(t->children_[i]->gameObject());
}

void World::OnParentChanged(GameObject* go) {
  // The scene has to be moved before Reconcile runs, because membership of the template scene is
  // part of the activity rule.
  Transform* parent = go->transform_->Parent();
  if (parent && parent->gameObject()->scene_ != go->scene_) MoveToScene(go, parent->gameObject()->scene_);
  // An object switched off itself stays inactive under any parent, and so does all below it.
  if (!go->activeSelf_ && !go->activeInHierarchy_) return;
  Reconcile(go);
}

// ---- objects ------------------------------------------------------------------------------------

Scene* World::NewScene(std::string name, int buildIndex) {
  scenes_.push_back(std::unique_ptr<Scene>(new Scene(std::move(name), buildIndex, nextSceneHandle_++)));
  return scenes_.back().get();
}

Scene* World::TargetScene() {
  // While a scene or recipe is being built, new objects belong to it and not to the active scene.
  // If everything has been unloaded, an empty scene is made so that objects still have an owner.
  if (buildingScene_) return buildingScene_;
  if (!activeScene_) activeScene_ = NewScene("Untitled", -1);
  return activeScene_;
}

GameObject* World::CreateObject(std::string name, Transform* parent) {
  Scene* scene = parent ? parent->gameObject()->scene_ : TargetScene();
  auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), scene));
  GameObject* go = owned.get();
  // The scene owns the object through this slot, and sceneIndex_ must keep naming it: MoveToScene
  // and DestroyObjectNow use it to reach the owning pointer directly.
  go->sceneIndex_ = scene->objects_.size();
  scene->objects_.push_back(std::move(owned));
  if (parent) {
    go->transform_->parent_ = parent;
    parent->children_.push_back(go->transform_);
  }
  NoteFindable(go);
  // Runs after the parent link is in place, so the object's activity takes the parent's into
  // account from the start.
  Reconcile(go);
  return go;
}

void World::MoveToScene(GameObject* go, Scene* scene) {
  Scene* from = go->scene_;
  if (from == scene) return;
  // Ownership moves and a null slot stays behind, so indices in the old scene hold until
  // CompactScenes. Activity is not recomputed here; callers run Reconcile afterwards.
  auto owned = std::move(from->objects_[go->sceneIndex_]);
  scenesDirty_ = true;
  go->scene_ = scene;
  go->sceneIndex_ = scene->objects_.size();
  scene->objects_.push_back(std::move(owned));
  // The scenes' order decides which of two copies a look-up finds first.
  NoteFindable(go);
  for (auto* child : go->transform_->children_) MoveToScene(child->gameObject(), scene);
}

void World::NoteFindable(GameObject* go) {
  for (auto& c : go->components_) detail::ForgetLookupsFor(*c->lookups_, *c);
}

void World::DontDestroyOnLoad(GameObject* go) {
  if (!go || !go->IsAlive()) return;
  if (go->transform_->Parent()) {
    Log::Warning("DontDestroyOnLoad only works for root objects; '{0}' keeps its root '{1}' alive instead", go->Name(),
                 go->transform_->Root()->Name());
    go = go->transform_->Root()->gameObject();
  }
  // The persistent scene is not part of scenes_, so a Single load, which unloads the scenes in
  // that list, passes it by.
  MoveToScene(go, persistent_.get());
  Reconcile(go);
}

void World::Destroy(Object* object, float delay) {
  if (!object || !object->IsAlive()) return;
  // The delay runs on scaled game time, so a timeScale of 0 holds it. The life record lets
  // ProcessDestroys see that the object died earlier without touching the stored pointer.
  if (delay > 0) {
    delayedDestroys_.push_back({object, object->Life(), time_.time + delay});
    return;
  }
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    // The flag makes repeated requests harmless. The object stays in place and keeps its hooks
    // until ProcessDestroys at the end of the frame.
    if (go->destroyPending_) return;
    go->destroyPending_ = true;
    destroyObjects_.push_back(go);
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (dynamic_cast<Transform*>(c)) {
      Log::Error("Destroying the transform of '{0}' is not permitted; destroy the object instead", c->Name());
      return;
    }
    if (c->destroyPending_) return;
    c->destroyPending_ = true;
    destroyComponents_.push_back(c);
  }
}

void World::DestroyImmediate(Object* object) {
  if (!object || !object->IsAlive()) return;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    DestroyObjectNow(go);
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (dynamic_cast<Transform*>(c)) {
      Log::Error("Destroying the transform of '{0}' is not permitted; destroy the object instead", c->Name());
      return;
    }
    DestroyComponentNow(c);
  }
}

void World::ProcessDestroys() {
  // Items that are due pass into the normal queues through Destroy, which runs no hooks, so this
  // list cannot change during the loop. Clearing d.object marks the item for the erase below.
  for (auto& d : delayedDestroys_) {
    if (d.life->alive && d.due <= time_.time + 1e-9) {
      Object* o = d.object;
      d.object = nullptr;
      Destroy(o);
    }
  }
  std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.object || !d.life->alive; });

  // OnDestroy may destroy more; drain until quiet.
  while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
    // The queue is copied and emptied first, so hooks can add to it for the next turn of the loop.
    // References are used because destroying one entry may take a later one with it, which then
    // reads as null.
    std::vector<Ref<Component>> comps(destroyComponents_.begin(), destroyComponents_.end());
    destroyComponents_.clear();
    for (auto& c : comps)
      if (Component* p = c.Get()) DestroyComponentNow(p);
    std::vector<Ref<GameObject>> objs(destroyObjects_.begin(), destroyObjects_.end());
    destroyObjects_.clear();
    for (auto& o : objs)
      if (GameObject* p = o.Get()) DestroyObjectNow(p);
  }
}

void World::TearDownHierarchy(GameObject* go) {
  for (auto& c : go->components_) {
    Component* p = c.get();
    if (p == go->transform_) continue;
    // OnDisable reaches the whole subtree, parents before children, before DestroyObjectNow sends
    // the first OnDestroy. Clearing live_ ahead of the call prevents a second OnDisable.
    if (p->live_) {
      p->live_ = false;
      RemoveBehaviour(p);
      CallHook(p, "OnDisable", [p] { p->OnDisable(); });
    }
  }
  for (std::size_t i = 0; i < go->transform_->children_.size(); ++i)
    TearDownHierarchy(go->transform_->children_[i]->gameObject());
}

void World::DestroyObjectNow(GameObject* go) {
  if (!go->IsAlive()) return;
  const Unsettled unsettled(unsettled_);
  // With both flags set, a hook's Destroy on this object is ignored, and StartRoutine refuses its
  // components.
  go->destroyPending_ = true;
  go->activeInHierarchy_ = false;
  TearDownHierarchy(go);
  // Collect the subtree before OnDestroy hooks can reshape it.
  std::vector<GameObject*> subtree{go};
  for (std::size_t i = 0; i < subtree.size(); ++i)
    for (auto* child : subtree[i]->transform_->children_) subtree.push_back(child->gameObject());
  for (GameObject* o : subtree) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c == o->transform_) continue;
      StopAllRoutines(c);
      CancelInvokes(c, {}, true);
      // The entry is nulled in place because FlushStarts may be walking this list when a Start
      // hook destroys something.
      if (c->pendingStart_)
        std::replace(pendingStarts_.begin(), pendingStarts_.end(), c, static_cast<Component*>(nullptr));
      // OnDestroy is paired with Awake: a component that was not awakened, such as one on a
      // prototype, is removed without the call.
      if (c->awakened_) CallHook(c, "OnDestroy", [c] { c->OnDestroy(); });
    }
  }
  if (Transform* parent = go->transform_->parent_) std::erase(parent->children_, go->transform_);
  go->transform_->parent_ = nullptr;
  // The whole subtree is marked dead before any of it is freed, so references between its members
  // already read as dead when the destructors run.
  for (GameObject* o : subtree) {
    for (auto& c : o->components_) c->MarkDead();
    o->MarkDead();
  }
  for (GameObject* o : subtree) {
    Scene* s = o->scene_;
    // Frees the object with its components but keeps the slot, so the indices of the scene's other
    // objects remain right until CompactScenes.
    s->objects_[o->sceneIndex_].reset();
    scenesDirty_ = true;
  }
}

void World::DestroyComponentNow(Component* c) {
  const Unsettled unsettled(unsettled_);
  GameObject* go = c->gameObject_;
  if (c->live_) {
    c->live_ = false;
    RemoveBehaviour(c);
    CallHook(c, "OnDisable", [c] { c->OnDisable(); });
  }
  StopAllRoutines(c);
  CancelInvokes(c, {}, true);
  // As in DestroyObjectNow, the pending Start is dropped by nulling its entry, before the
  // component itself is freed.
  if (c->pendingStart_) std::replace(pendingStarts_.begin(), pendingStarts_.end(), c, static_cast<Component*>(nullptr));
  if (c->awakened_) CallHook(c, "OnDestroy", [c] { c->OnDestroy(); });
  if (!c->IsAlive()) return;
  c->MarkDead();
  auto& comps = go->components_;
  auto it = std::find_if(comps.begin(), comps.end(), [c](const auto& p) { return p.get() == c; });
  if (it != comps.end()) comps.erase(it);
}

void World::CompactScenes() {
  if (!scenesDirty_) return;
  auto compact = [](Scene& s) {
    // Order within a scene is preserved, which matters to StateHash because it hashes objects in
    // that order.
    std::erase(s.objects_, nullptr);
    for (std::size_t i = 0; i < s.objects_.size(); ++i) s.objects_[i]->sceneIndex_ = i;
  };
  for (auto& s : scenes_) compact(*s);
  compact(*persistent_);
  compact(*templateScene_);
  scenesDirty_ = false;
}

std::vector<Scene*> World::LoadedScenes() const {
  std::vector<Scene*> out;
  out.reserve(scenes_.size() + 1);
  for (auto& s : scenes_) out.push_back(s.get());
  // The persistent scene comes last, and the template scene is left out, so prototypes count in
  // neither the live totals nor the state hash.
  out.push_back(persistent_.get());
  return out;
}

std::size_t World::LiveComponentCount() const {
  std::size_t n = 0;
  // The transform sits in the component list of each object, so one is subtracted: an object with
  // a transform and two more components adds 2.
  for (Scene* s : LoadedScenes()) s->ForEachObject([&](GameObject* go) { n += go->Components().size() - 1; });
  return n;
}

std::size_t World::LiveObjectCount() const {
  std::size_t n = 0;
  for (Scene* s : LoadedScenes()) n += s->ObjectCount();
  return n;
}

std::uint64_t World::StateHash() const {
  // The result depends on order as well as content. Component fields are not read here, just how
  // many components an object has and its local pose; other state enters through the systems' own
  // hashes.
  Hasher h;
  h.Int(time_.frameCount);
  h.Int(time_.fixedStepCount);
  h.Real(time_.time);
  for (Scene* s : LoadedScenes()) {
    h.Str(s->Name());
    s->ForEachObject([&](GameObject* go) {
      h.Str(go->Name());
      h.Int(go->ActiveSelf() ? 1 : 0);
      h.Int(go->Layer());
      h.Int(static_cast<std::int64_t>(go->Components().size()));
      Transform* t = go->transform();
      Vector3 p = t->LocalPosition();
      Quaternion q = t->LocalRotation();
      h.Real(p.x), h.Real(p.y), h.Real(p.z);
      h.Real(q.x), h.Real(q.y), h.Real(q.z), h.Real(q.w);
    });
  }
  for (auto& sys : systems_) h.Int(static_cast<std::int64_t>(sys->StateHash()));
  return h.h;
}

void World::ApplicationPause(bool paused) {
  World* outer = g_current;
  g_current = this;
  // Unlike Update, this does not test started_, so a component that is enabled but still waiting
  // for its Start is told as well.
  for (std::size_t i = 0, n = behaviours_.size(); i < n; ++i)
    if (Component* c = behaviours_[i])
      CallHook(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
  applicationPaused.Invoke(paused);
  g_current = outer;
}

void World::ApplicationQuit() {
  World* outer = g_current;
  g_current = this;
  for (std::size_t i = 0, n = behaviours_.size(); i < n; ++i)
    if (Component* c = behaviours_[i]) CallHook(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
  applicationQuitting.Invoke();
  g_current = outer;
}

void World::CallGuiHooks() {
  for (std::size_t i = 0, n = behaviours_.size(); i < n; ++i)
    if (Component* c = behaviours_[i]; c && c->started_) CallHook(c, "OnGUI", [c] { c->OnGUI(); });
}

// ---- routines and delayed calls -----------------------------------------------------------------

namespace detail {
void SuspendOn(Routine::Handle h, WaitKind kind, double amount, std::function<bool()> predicate) {
  WaitState& w = h.promise().wait;
  // Resetting the whole record first drops the previous wait's predicate and deadline, which would
  // otherwise linger in the coroutine's promise.
  w = {};
  w.kind = kind;
  w.predicate = std::move(predicate);
  World* world = World::Current();
  if (!world) return;
  const TimeState& t = world->GetTime();
  // These stamps let ResumeRoutines tell a wait that began in the current frame or fixed step from
  // an older one.
  w.suspendedFrame = t.frameCount;
  w.suspendedFixedStep = t.fixedStepCount;
  // Inside a fixed step the deadline is counted from fixedTime, elsewhere from game time. With
  // fixedTime at 2.00, a wait of 0.5 begun in FixedUpdate is due at 2.50.
  if (kind == WaitKind::Seconds) w.until = (t.inFixedStep ? t.fixedTime : t.time) + amount;
  if (kind == WaitKind::RealSeconds) w.until = t.realtimeSinceStartup + amount;
}
}  // namespace detail

RoutineHandle World::StartRoutine(Component* owner, Routine routine) {
  if (!owner || !owner->IsAlive()) {
    Log::Error("StartRoutine: the component has been destroyed");
    return {};
  }
  if (!owner->gameObject()->ActiveInHierarchy()) {
    Log::Error("Routine couldn't be started because the game object '{0}' is inactive", owner->Name());
    return {};
  }
  if (!routine.Valid()) return {};
  std::uint64_t id = nextRoutineId_++;
  routines_.push_back({id, owner, owner->Life(), routine.Release()});
  // The routine runs at once, up to its first wait, before the caller gets the handle. It may
  // already have finished by then, and IsRoutineRunning then reports false for that handle.
  Resume(routines_.back());
  return {id};
}

bool World::Resume(RoutineEntry& entry) {
  // The vector may grow while the routine runs; find the entry again by id afterwards.
  std::uint64_t id = entry.id;
  Routine::Handle h = entry.handle;
  // While this is set, the stop methods just mark the entry, since destroying a coroutine that is
  // executing is undefined. The frame is freed here once control is back.
  entry.running = true;
  h.resume();
  auto it = std::find_if(routines_.begin(), routines_.end(), [id](const RoutineEntry& e) { return e.id == id; });
  it->running = false;
  if (h.done() || it->stopped) {
    h.destroy();
    it->handle = {};
    return false;
  }
  return true;
}

void World::ResumeRoutines(WaitKind phase) {
  // Routines started during this pass have already run up to their first wait, so they are left
  // for a later pass.
  for (std::size_t i = 0, n = routines_.size(); i < n; ++i) {
    RoutineEntry& e = routines_[i];
    if (!e.handle || e.running) continue;
    if (e.stopped || !e.ownerLife->alive) {
      e.handle.destroy();
      e.handle = {};
      continue;
    }
    const WaitState& w = e.handle.promise().wait;
    bool ready = false;
    switch (phase) {
      case WaitKind::FixedStep:
        // The counter rises before FixedUpdate, so a routine that begins this wait during step 7
        // is not resumed at the end of step 7 but at the end of step 8.
        ready = w.kind == WaitKind::FixedStep && time_.fixedStepCount > w.suspendedFixedStep;
        break;
      case WaitKind::EndOfFrame:
        // No frame check is needed: a wait begun in Update ends in the same frame, and one begun
        // again during this pass is not revisited until the next frame.
        ready = w.kind == WaitKind::EndOfFrame;
        break;
      default:
        // Any wait of this group lasts at least until the next frame, so a wait of zero seconds or
        // an already true predicate does not resume within the frame it began in.
        if (time_.frameCount <= w.suspendedFrame) break;
        switch (w.kind) {
          case WaitKind::NextFrame:
          case WaitKind::None:
            ready = true;
            break;
          case WaitKind::Seconds:
            ready = time_.time + 1e-9 >= w.until;
            break;
          case WaitKind::RealSeconds:
            ready = time_.realtimeSinceStartup + 1e-9 >= w.until;
            break;
          case WaitKind::Until:
            ready = !w.predicate || w.predicate();
            break;
          case WaitKind::While:
            ready = !w.predicate || !w.predicate();
            break;
          case WaitKind::Routine:
            // A routine that was stopped or has been swept from the list also counts as finished,
            // so the waiting one is not left hanging.
            ready = !IsRoutineRunning({w.routineId});
            break;
          default:
            break;
        }
    }
    // Indexed afresh because a predicate may have started a routine, which can move the vector and
    // leave e dangling.
    if (ready) Resume(routines_[i]);
  }
}

void World::StopRoutine(Component* owner, RoutineHandle handle) {
  for (auto& e : routines_) {
    // The owner must match as well as the id, so a component cannot stop another's routine with a
    // handle it was given.
    if (e.id != handle.id || e.owner != owner || !e.handle) continue;
    e.stopped = true;
    if (!e.running) {
      e.handle.destroy();
      e.handle = {};
    }
  }
}

void World::StopAllRoutines(const Component* owner) {
  for (auto& e : routines_) {
    if (e.owner != owner || !e.handle) continue;
    e.stopped = true;
    if (!e.running) {
      e.handle.destroy();
      e.handle = {};
    }
  }
}

bool World::IsRoutineRunning(RoutineHandle handle) const {
  for (auto& e : routines_)
    if (e.id == handle.id) return static_cast<bool>(e.handle) && !e.stopped;
  return false;
}

std::size_t World::RunningRoutineCount() const {
  std::size_t n = 0;
  for (auto& e : routines_) n += e.handle && !e.stopped;
  return n;
}

void World::CompactRoutines() {
  // A running entry is kept because Resume looks it up by id when the coroutine returns and uses
  // the result unchecked.
  std::erase_if(routines_, [](const RoutineEntry& e) { return !e.handle && !e.running; });
  std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled || !e.ownerLife->alive; });
}

void World::AddInvoke(Component* owner, std::string name, float delay, float rate, std::function<void()> call) {
  if (!owner || !owner->IsAlive() || !call) return;
  // A negative delay counts as zero. RunInvokes follows Update, so a call added there with no
  // delay still runs in the same frame, while one added by another delayed call waits for the
  // next.
  invokes_.push_back(
      {owner, owner->Life(), std::move(name), time_.time + std::max(0.0f, delay), rate, std::move(call)});
}

void World::RunInvokes() {
  for (std::size_t i = 0, n = invokes_.size(); i < n; ++i) {
    InvokeEntry& e = invokes_[i];
    if (e.cancelled || !e.ownerLife->alive || time_.time + 1e-9 < e.due) continue;
    auto call = e.call;  // the entry may move while the call adds more
    Component* owner = e.owner;
    if (e.rate > 0) {
      // The next due time builds on the last one, not on the current time, so lateness does not
      // add up. An entry fires at most once per frame: with due 1.0, rate 0.1 and time 1.35 it
      // runs once and is next due at 1.1, catching up over later frames.
      e.due += e.rate;
    } else {
      // Marked before the call is made, so IsInvoking is already false for this entry inside its
      // own callback.
      e.cancelled = true;
    }
    CallHook(owner, "Invoke", call);
  }
}

void World::CancelInvokes(const Component* owner, std::string_view name, bool all) {
  for (auto& e : invokes_)
    if (e.owner == owner && (all || e.name == name)) e.cancelled = true;
}

bool World::IsInvoking(const Component* owner, std::string_view name, bool any) const {
  for (auto& e : invokes_)
    if (e.owner == owner && !e.cancelled && e.ownerLife->alive && (any || e.name == name)) return true;
  return false;
}

// ---- scenes -------------------------------------------------------------------------------------

void World::RegisterScene(std::string name, int buildIndex, SceneManager::Builder builder) {
  for (auto& e : sceneEntries_)
    if (e.name == name) {
      e.buildIndex = buildIndex;
      e.builder = std::move(builder);
      return;
    }
  sceneEntries_.push_back({std::move(name), buildIndex, std::move(builder)});
}

const World::SceneEntry* World::FindSceneEntry(std::string_view name) const {
  for (auto& e : sceneEntries_)
    if (e.name == name) return &e;
  return nullptr;
}

const World::SceneEntry* World::FindSceneEntry(int buildIndex) const {
  // Negative indices never match, so scenes registered with one can be found by name alone.
  for (auto& e : sceneEntries_)
    if (e.buildIndex == buildIndex && buildIndex >= 0) return &e;
  return nullptr;
}

std::shared_ptr<AsyncOperation> World::RequestLoad(const SceneEntry& entry, LoadSceneMode mode, bool background) {
  auto op = std::make_shared<AsyncOperation>();
  // Just the name is kept. The entry is looked up again when the load takes effect, so a scene
  // registered anew in the meantime is built with the newer builder.
  op->sceneName_ = entry.name;
  op->mode_ = mode;
  pendingLoads_.push_back({op, nullptr, nullptr, background});
  return op;
}

std::shared_ptr<AsyncOperation> World::RequestUnload(Scene* scene) {
  auto op = std::make_shared<AsyncOperation>();
  op->sceneName_ = scene->Name();
  op->unload_ = true;
  pendingLoads_.push_back({op, nullptr, scene, false});
  return op;
}

void World::ProcessSceneRequests() {
  // Requests are served strictly in order, and those added by builders or callbacks are handled in
  // the same pass unless a background load holds up the queue.
  while (!pendingLoads_.empty()) {
    PendingLoad p = pendingLoads_.front();
    AsyncOperation& op = *p.op;
    if (op.unload_) {
      pendingLoads_.erase(pendingLoads_.begin());
      // The target is compared with the scenes still loaded before it is used, so a request whose
      // scene has already gone simply completes. The loop must stop after UnloadNow, which erases
      // from scenes_.
      for (auto& s : scenes_)
        if (s.get() == p.unloadTarget) {
          UnloadNow(p.unloadTarget);
          break;
        }
      op.progress_ = 1;
      op.done_ = true;
      op.completed.Invoke(op);
      continue;
    }
    if (p.background) {
      if (op.progress_ < 0.9f) {
        // Progress climbs to 0.9 in equal parts, one per Step. With asyncLoadFrames = 3 it reads
        // 0.3, then 0.6, and on the third frame reaches 0.9 and may activate at once. Settings
        // below 1 count as 1.
        float stepSize = 0.9f / static_cast<float>(std::max(1, settings_.asyncLoadFrames));
        op.progress_ = std::min(0.9f, op.progress_ + stepSize);
        if (op.progress_ < 0.9f - 1e-6f) return;
        op.progress_ = 0.9f;
      }
      if (!op.allowActivation_) return;  // holds at 0.9, and so does everything queued after it
    }
    // Taken off the queue before the load, so a request made by the builder is not mistaken for
    // this one; the copy p keeps the operation alive.
    pendingLoads_.erase(pendingLoads_.begin());
    const SceneEntry* entry = FindSceneEntry(op.sceneName_);
    if (!entry) {
      Log::Error("Scene '{0}' couldn't be loaded because it is not registered", op.sceneName_);
      op.done_ = true;
      continue;
    }
    LoadNow(*entry, op.mode_);
    op.progress_ = 1;
    op.done_ = true;
    op.completed.Invoke(op);
  }
}

void World::LoadNow(const SceneEntry& entry, LoadSceneMode mode) {
  SceneManager::Builder builder = entry.builder;  // the entry may move while the builder registers scenes
  std::string name = entry.name;
  int buildIndex = entry.buildIndex;
  if (mode == LoadSceneMode::Single) {
    // The pointers are gathered first because UnloadNow erases from scenes_ as it goes.
    std::vector<Scene*> old;
    for (auto& s : scenes_) old.push_back(s.get());
    for (Scene* s : old) UnloadNow(s);
  }
  Scene* scene = NewScene(name, buildIndex);
  if (mode == LoadSceneMode::Single || !activeScene_) SetActiveScene(scene);
  Scene* outerBuilding = buildingScene_;
  buildingScene_ = scene;
  // No hook runs until the builder is done, so an Awake can find every object of the scene,
  // whatever order they were made in.
  SuspendActivation();
  try {
    if (builder) builder(*scene);
  } catch (const std::exception& e) {
    Log::Error("Scene '{0}' failed to build: {1}", name, e.what());
  }
  // Resumed while buildingScene_ still points here, so objects created by Awake and OnEnable hooks
  // land in the new scene too. After a failed build, the objects made before the exception are
  // activated as well.
  ResumeActivation();
  buildingScene_ = outerBuilding;
  time_.sceneLoadTime = time_.time;
  sceneLoaded.Invoke(*scene, mode);
}

void World::UnloadNow(Scene* scene) {
  // Objects go first, then the systems and listeners are told, and just then does the scene leave
  // the list, so the Scene passed to them is still valid.
  for (GameObject* go : scene->GetRootGameObjects()) DestroyObjectNow(go);
  scene->loaded_ = false;
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnSceneUnloaded(*scene);
  sceneUnloaded.Invoke(*scene);
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [scene](const auto& s) { return s.get() == scene; });
  // Holds the scene until the method returns, because the code below still compares against its
  // pointer.
  std::unique_ptr<Scene> owned = std::move(*it);
  scenes_.erase(it);
  if (activeScene_ == scene) {
    activeScene_ = nullptr;
    if (!scenes_.empty()) SetActiveScene(scenes_.front().get());
  }
}

bool World::SetActiveScene(Scene* scene) {
  if (!scene || !scene->IsLoaded() || scene == persistent_.get()) {
    Log::Error("SetActiveScene: the scene is not loaded");
    return false;
  }
  Scene* old = activeScene_;
  activeScene_ = scene;
  // Listeners hear of real changes only; choosing the scene that is already active succeeds
  // silently.
  if (old != scene) activeSceneChanged.Invoke(old, scene);
  return true;
}

// ---- templates ----------------------------------------------------------------------------------

void World::RegisterTemplate(std::string name, Templates::Recipe recipe) {
  // A cached prototype was built from the old recipe, so it is destroyed and Prototype() builds a
  // new one on demand. Objects already instantiated keep their old form.
  auto proto = prototypes_.find(name);
  if (proto != prototypes_.end()) {
    if (proto->second && proto->second->IsAlive()) DestroyObjectNow(proto->second);
    prototypes_.erase(proto);
  }
  recipes_[std::move(name)] = std::move(recipe);
}

const Templates::Recipe* World::FindRecipe(std::string_view name) const {
  auto it = recipes_.find(name);
  return it == recipes_.end() ? nullptr : &it->second;
}

std::vector<std::string> World::TemplateNames() const {
  std::vector<std::string> names;
  for (auto& [n, r] : recipes_) names.push_back(n);
  return names;
}

GameObject* World::BuildFromRecipe(std::string_view name, Scene* scene, const std::function<void(GameObject*)>& place) {
  const Templates::Recipe* recipe = FindRecipe(name);
  if (!recipe) {
    Log::Error("Template '{0}' is not registered", name);
    return nullptr;
  }
  Scene* outerBuilding = buildingScene_;
  buildingScene_ = scene;
  SuspendActivation();
  GameObject* root = nullptr;
  try {
    root = (*recipe)();
  } catch (const std::exception& e) {
    Log::Error("Template '{0}' failed to build: {1}", name, e.what());
  }
  if (root) {
    root->templateName_ = std::string(name);
    // Called while activation is suspended, so the name, parent and pose set by the callback are
    // in place before the first Awake.
    place(root);
  }
  // Restored before hooks run, the reverse of LoadNow: objects that an Awake creates go to the
  // usual target scene, not automatically to the one this template was built for.
  buildingScene_ = outerBuilding;
  ResumeActivation();
  return root;
}

GameObject* World::Prototype(std::string_view name) {
  auto it = prototypes_.find(name);
  // Built on first use and then reused until it is destroyed or its recipe is replaced.
  if (it != prototypes_.end() && it->second->IsAlive()) return it->second;
  GameObject* root = BuildFromRecipe(name, templateScene_.get(), [&](GameObject* r) {
    r->SetName(std::string(name));
    r->isPrototype_ = true;
  });
  if (root) prototypes_[std::string(name)] = root;
  return root;
}

GameObject* World::InstantiateTemplate(std::string_view name, const Vector3* position, const Quaternion* rotation,
                                       Transform* parent) {
  // A destroyed parent is treated as no parent, and the object becomes a root in the target scene.
  if (parent && !parent->IsAlive()) parent = nullptr;
  Scene* scene = parent ? parent->gameObject()->GetScene() : TargetScene();
  // Each instance comes from running the recipe again, not from copying the prototype, so changes
  // made to a prototype do not show up here.
  return BuildFromRecipe(name, scene, [&](GameObject* root) {
    root->SetName(std::string(name) + "(Clone)");
    // The parent is attached before position and rotation are applied, so attaching cannot alter
    // the pose the caller asked for.
    if (parent) root->transform()->SetParent(parent, false);
    if (position) root->transform()->SetPosition(*position);
    if (rotation) root->transform()->SetRotation(*rotation);
  });
}

// ---- static conveniences ------------------------------------------------------------------------

void Destroy(Object* object, float delay) {
  if (World* w = World::Current()) w->Destroy(object, delay);
}

// Like its neighbours, this does nothing when no world is current, in contrast to World::Require,
// which throws.
void DestroyImmediate(Object* object) {
  if (World* w = World::Current()) w->DestroyImmediate(object);
}

void DontDestroyOnLoad(GameObject* object) {
  if (World* w = World::Current()) w->DontDestroyOnLoad(object);
}

}  // namespace Engine
