/*
 * Lends copies of prefabs and takes them back, so objects are reused instead of created and
 * destroyed. A pool, keyed by prefab name, holds a stack of vacant copies and a config with its
 * counts; a record per copy, keyed by instance id, points to both and tracks its lending. Requests
 * reach Lend, which places the top copy, activates it and calls Init; ReturnToPool runs the
 * before-return callbacks, calls DeInit and pushes the copy back. An emptied pool queues a refill
 * that FixedUpdate works off gradually. Awake must come first, as it creates both timers.
 */
#include "game/foundation/pool/PoolManager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "game/foundation/managers/GameManager.h"

namespace Game::GlobalComponent {

using Engine::GameObject;
using Engine::Ref;

namespace {
using Registry = Engine::SceneSingleton<PoolManager>;
constexpr float kDebugPeriod = 10.0f;
constexpr float kAutoFillPeriod = 0.6f;
constexpr int kDefaultInitialCount = 2;
constexpr int kRefillRequestSize = 3;
}  // namespace

PoolManager& PoolManager::Instance() { return Registry::Require("PoolManager is not initialized"); }

void PoolManager::Awake() {
  Registry::Register(this);
  slowUpdateProc.emplace([this] { DebugSlowUpdate(); }, kDebugPeriod);
  autoFillUpdateProc.emplace([this] { AutoFillSlowUpdate(); }, kAutoFillPeriod);
}

void PoolManager::FixedUpdate() {
  slowUpdateProc->ProceedOnFixedUpdate();
  autoFillUpdateProc->ProceedOnFixedUpdate();
}

void PoolManager::OnDestroy() { Registry::Unregister(this); }

// ---- pools ---------------------------------------------------------------------------------------

void PoolManager::InitPoolingPrefab(Engine::Component* prefab, int initialCount) {
  InitPoolingPrefab(prefab ? prefab->gameObject() : nullptr, initialCount);
}

// Uses find rather than the index operator, so asking for an unknown name gives null and creates
// no empty pool.
PoolManager::Pool* PoolManager::FindPool(std::string_view name) {
  auto found = storage.find(name);
  return found == storage.end() ? nullptr : &found->second;
}

void PoolManager::InitPoolingPrefab(GameObject* prefab, int initialCount) {
  if (!prefab) return;
  const std::string& name = prefab->Name();
  // The first template registered under a name defines the pool.
  if (storage.contains(name)) return;
  if (name.find("(Clone)") != std::string::npos) throw std::invalid_argument("Prefab based objects are only allowed");

  // The entry exists before its copies do. A copy that asks for this same prefab while waking
  // finds the entry with ready still false and gets null, instead of starting the pool a second
  // time.
  Pool& pool = storage[name];
  PoolConfig& config = pool.config;
  config.Prefab = prefab;
  config.InitialCount = initialCount;
  config.name = name;
  config.recipe = prefab->TemplateName();
  for (const auto& owned : prefab->Components()) {
    Engine::Component* c = owned.get();
    // Only the types are kept, in the template's component order; Initables later matches them
    // against the components of each copy.
    if (dynamic_cast<IInitable*>(c)) config.InitableComponents.push_back(&typeid(*c));
  }

  // The wrapper hangs under the manager, which is how ReturnToPool recognises a copy that is
  // already back.
  GameObject* wrapper = GameObject::Create(name + "_Pool", transform());
  wrapper->transform()->SetPosition(Engine::Vector3::Zero());
  config.wrapper = wrapper;

  // Clamped because a negative count cast to size_t would become a huge reservation; the loop
  // below simply makes nothing for it.
  pool.vacant.reserve(static_cast<std::size_t>(std::max(0, initialCount)));
  for (int i = 0; i < initialCount; ++i) MakeCopy(config, pool.vacant);
  pool.ready = true;
}

GameObject* PoolManager::MakeCopy(PoolConfig& config, std::vector<Ref<GameObject>>& vacant) {
  if (config.recipe.empty()) {
    Engine::Log::Error("PoolManager: '{0}' is not made from a template, so its pool cannot make copies", config.name);
    return nullptr;
  }
  GameObject* wrapper = config.wrapper.Get();
  GameObject* copy = Engine::Templates::Instantiate(config.recipe, wrapper ? wrapper->transform() : nullptr);
  if (!copy) return nullptr;
  copy->transform()->SetPosition(Engine::Vector3::Zero());
  copy->SetActive(false);
  PooledItem& item = items[copy->GetInstanceID()];
  item.object = copy;
  // These pointers reach into the pool's own entry, so that entry must stay at its address for as
  // long as the copy's record is used.
  item.config = &config;
  item.vacant = &vacant;
  Initables(copy, item);  // worked out now, so that lending allocates nothing
  vacant.emplace_back(copy);
  return copy;
}

// Makes at most one copy per call, whatever ToFillCount says, and returns how many were made so
// that the caller can count down.
int PoolManager::CompleteRequest(PoolFillRequest& request) {
  PoolConfig& config = *request.Config;
  auto& vacant = *request.VacantObjects;
  if (config.itemsInUse >= config.MaximumCount) {
    Engine::Log::Warning("PoolManager: pool, named {0} exceed maximum object count {1}", config.name,
                         config.MaximumCount);
    return 0;
  }
  const int present = config.itemsInUse + static_cast<int>(vacant.size());
  // Vacant copies count towards the limit too. With a maximum of 10, 4 in use and 5 vacant,
  // present is 9 and one copy is made; with 6 vacant, target equals present and none is.
  const int target = std::min(config.MaximumCount, present + 1);
  if (target - present <= 0) return 0;
  return MakeCopy(config, vacant) ? 1 : 0;
}

void PoolManager::AutoFillSlowUpdate() {
  if (fillRequests.empty()) return;
  PoolFillRequest& head = fillRequests.front();
  // One copy per tick spreads the cost: a refill of 3 needs at least three ticks of 0.6 seconds.
  // Requests behind the head wait until it is filled.
  head.ToFillCount -= CompleteRequest(head);
  if (head.ToFillCount <= 0) fillRequests.pop_front();
}

// ---- lending -------------------------------------------------------------------------------------

GameObject* PoolManager::GetFromPool(GameObject* prefab) {
  return GetFromPool(prefab, Engine::Vector3::Zero(), Engine::Quaternion::Identity());
}

GameObject* PoolManager::GetFromPool(GameObject* prefab, Engine::Vector3 position, Engine::Quaternion rotation) {
  if (!prefab) {
    Engine::Log::Error("PoolManager: GetFromPool was given no template");
    return nullptr;
  }
  // The lookup is by name, so two prefabs that share a name also share the pool of the one
  // registered first.
  Pool* pool = FindPool(prefab->Name());
  if (!pool) {
    InitPoolingPrefab(prefab, kDefaultInitialCount);
    pool = FindPool(prefab->Name());
  }
  return pool ? Lend(*pool, position, rotation) : nullptr;
}

// Takes only a name, so it has no template to build from: an unknown pool gives null, where
// GetFromPool would create one.
GameObject* PoolManager::GetFromPoolNotInitable(std::string_view poolName, Engine::Vector3 position,
                                                Engine::Quaternion rotation) {
  Pool* pool = FindPool(poolName);
  return pool ? Lend(*pool, position, rotation) : nullptr;
}

GameObject* PoolManager::Lend(Pool& pool, Engine::Vector3 position, Engine::Quaternion rotation) {
  // A pool whose first copies are still waking lends nothing yet.
  if (!pool.ready) return nullptr;
  auto& vacant = pool.vacant;
  PoolConfig& config = pool.config;

  // Copies destroyed by someone else are dropped.
  auto dropDestroyed = [&vacant] {
    while (!vacant.empty() && !vacant.back()) vacant.pop_back();
  };
  // Only the back is examined, since that is where the next copy is taken from. Destroyed copies
  // deeper in the stack go once they surface.
  dropDestroyed();
  if (vacant.empty()) {
    // This request bypasses the queue, so the borrower gets a copy now rather than at a later
    // tick. At the maximum count nothing is made and the caller gets null.
    PoolFillRequest once{&vacant, &config, 1};
    CompleteRequest(once);
    dropDestroyed();
    if (vacant.empty()) return nullptr;
  }

  GameObject* go = vacant.back().Get();
  Engine::Transform* t = go->transform();
  // TODO: user-interface elements keep their local placement here once the UI module has rect transforms.
  PlaceAtRoot(*t, position, rotation);

  PooledItem& item = items[go->GetInstanceID()];
  item.lent = true;
  // Numbers this lending, so that a delayed return can tell it from a later one of the same
  // object.
  ++item.lending;
  // Appends the record to a linked list in lending order, which lets a return unlink it without a
  // search. The links are raw addresses, so records must not move.
  item.previousLent = lastLent;
  item.nextLent = nullptr;
  (lastLent ? lastLent->nextLent : firstLent) = &item;
  lastLent = &item;
  if (IsDebug) {
    item.debugTracked = true;
    item.lentAt = Engine::Time::TimeSinceLevelLoad();
  }
  // Taken off the stack before activation and Init, so that code run by either cannot be lent this
  // same copy again.
  vacant.pop_back();
  if (vacant.empty()) fillRequests.push_back({&vacant, &config, kRefillRequestSize});

  // Raised before activation and Init, so a nested request already counts this copy against the
  // maximum.
  ++config.itemsInUse;
  // Init runs on an active object; on the way back, DeInit runs after deactivation.
  go->SetActive(true);
  for (IInitable* initable : Initables(go, item)) initable->Init();
  ++ItemInUseCount;
  return go;
}

// A move to the root keeping world placement, then the placing: of the old placement only the
// scale survives, so it alone is worked out. Values the placing refuses take the long way, where
// the move's position and rotation stay.
void PoolManager::PlaceAtRoot(Engine::Transform& t, Engine::Vector3 position, Engine::Quaternion rotation) {
  const Engine::Transform* parent = t.Parent();
  // A parent scale of 2 and a local scale of 0.5 give 1, which becomes the local scale at the root
  // and so keeps the visible size.
  const Engine::Vector3 scale = parent ? Engine::Vector3::Scale(parent->LossyScale(), t.LocalScale()) : t.LocalScale();
  const bool finite = position.IsFinite() && scale.IsFinite() && std::isfinite(rotation.x) &&
                      std::isfinite(rotation.y) && std::isfinite(rotation.z) && std::isfinite(rotation.w);
  if (!finite) {
    t.SetParent(nullptr, true);
    t.SetPositionAndRotation(position, rotation);
    return;
  }
  // The old world placement is not worked out here, because the next two lines overwrite scale,
  // position and rotation.
  t.SetParent(nullptr, false);
  t.SetLocalScale(scale);
  t.SetPositionAndRotation(position, rotation);
}

// Gives the components to call at lending and return, cached in the copy's record. The cache is
// rebuilt only when a component was added, removed or reordered, and the returned reference is to
// that cache, so a rebuild changes what it shows.
const std::vector<IInitable*>& PoolManager::Initables(GameObject* go, PooledItem& item) {
  InitableCalls& cache = item.initables;
  const auto& components = go->Components();
  // The same components in the same order give the same calls.
  bool same = cache.shape.size() == components.size();
  // Ids are compared rather than addresses, because a new component could occupy the address of a
  // destroyed one.
  for (std::size_t i = 0; same && i < components.size(); ++i) same = cache.shape[i] == components[i]->GetInstanceID();
  if (same) return cache.calls;

  cache.shape.clear();
  for (const auto& owned : components) cache.shape.push_back(owned->GetInstanceID());
  // Copies come from the template's own recipe, so their components have exactly its types. A
  // component listed twice is called twice.
  cache.calls.clear();
  for (const std::type_info* type : item.config->InitableComponents)
    for (const auto& owned : components) {
      Engine::Component* c = owned.get();
      // The type must match exactly: a component merely derived from a listed type is not picked
      // up through its base.
      if (typeid(*c) != *type) continue;
      if (auto* initable = dynamic_cast<IInitable*>(c)) cache.calls.push_back(initable);
    }
  return cache.calls;
}

// ---- returning -----------------------------------------------------------------------------------

PoolManager::PooledItem* PoolManager::FindLent(const GameObject* go) {
  // Null covers three cases alike: no object, an object that no pool made, and a copy that is
  // currently vacant.
  if (!go) return nullptr;
  auto found = items.find(go->GetInstanceID());
  return found != items.end() && found->second.lent ? &found->second : nullptr;
}

const PoolManager::PooledItem* PoolManager::FindLent(const GameObject* go) const {
  return const_cast<PoolManager*>(this)->FindLent(go);
}

bool PoolManager::ReturnToPool(Engine::Component* poolingObject) {
  return ReturnToPool(poolingObject ? poolingObject->gameObject() : nullptr);
}

bool PoolManager::ReturnToPool(GameObject* poolingObject) {
  if (!poolingObject) return false;
  PooledItem* item = FindLent(poolingObject);
  // Returning a vacant copy again is harmless and gives true, since it sits under its wrapper; an
  // object from elsewhere gives false.
  if (!item) return poolingObject->transform()->IsChildOf(transform());

  eventProcessor.RunBeforeReturn(poolingObject);
  // A callback may have returned or destroyed the object itself.
  if (!item->object) return false;
  if (!item->lent) return true;

  poolingObject->SetActive(false);
  PoolConfig& config = *item->config;
  --config.itemsInUse;
  for (IInitable* initable : Initables(poolingObject, *item)) initable->DeInit();

  item->lent = false;
  item->debugTracked = false;
  (item->previousLent ? item->previousLent->nextLent : firstLent) = item->nextLent;
  (item->nextLent ? item->nextLent->previousLent : lastLent) = item->previousLent;
  item->previousLent = item->nextLent = nullptr;
  // Goes on the back, where Lend takes from, so the copy returned last is the next one out.
  item->vacant->push_back(item->object);
  // At the origin first, while it is still a root: the move under the wrapper keeps that place.
  Engine::Transform* t = poolingObject->transform();
  t->SetPosition(Engine::Vector3::Zero());
  // With the wrapper gone, the copy stays vacant as a root object at the origin.
  if (GameObject* wrapper = config.wrapper.Get()) t->SetParent(wrapper->transform(), true);

  --ItemInUseCount;
  return true;
}

bool PoolManager::ReturnToPoolWithDelay(Engine::Component* poolingObject, float seconds) {
  return ReturnToPoolWithDelay(poolingObject ? poolingObject->gameObject() : nullptr, seconds);
}

// True means that the wait has started. The lending number is read now, before the wait, to pin
// the return to the current borrower.
bool PoolManager::ReturnToPoolWithDelay(GameObject* poolingObject, float seconds) {
  PooledItem* item = FindLent(poolingObject);
  if (!item) return false;
  // An inactive manager cannot wait; the engine says why, and the return is not promised.
  return StartRoutine(ReturnAfter(poolingObject, item->lending, seconds)).Valid();
}

Engine::Routine PoolManager::ReturnAfter(Ref<GameObject> poolingObject, std::uint64_t lending, float seconds) {
  co_await Engine::WaitForSeconds(seconds);
  // The object is held by Ref across the wait because it may be destroyed meanwhile; FindLent then
  // receives null and the routine ends.
  GameObject* go = poolingObject.Get();
  // Only the lending the delay was set for: if the object came back and went out again meanwhile,
  // its new borrower keeps it.
  PooledItem* item = FindLent(go);
  // A delay set in lending 4 finds 5 if the object was returned and lent again, and leaves it
  // alone.
  if (!item || item->lending != lending) co_return;
  ReturnToPool(go);
}

bool PoolManager::AddBeforeReturnEvent(Engine::Component* poolingObject, PoolEvent poolEvent) {
  return AddBeforeReturnEvent(poolingObject ? poolingObject->gameObject() : nullptr, std::move(poolEvent));
}

bool PoolManager::AddBeforeReturnEvent(GameObject* poolingObject, PoolEvent poolEvent) {
  // Refused for vacant copies, since a callback stored now would wait and fire at the end of some
  // later lending.
  if (!FindLent(poolingObject)) return false;
  eventProcessor.Add(poolingObject, std::move(poolEvent));
  return true;
}

// Answers only while the object is lent; a vacant copy gives null as well.
GameObject* PoolManager::PrefabOf(GameObject* poolingObject) const {
  const PooledItem* item = FindLent(poolingObject);
  return item ? item->config->Prefab.Get() : nullptr;
}

// ---- debug ---------------------------------------------------------------------------------------

void PoolManager::DebugSlowUpdate() {
  if (!IsDebug) return;
  DebugArray.clear();
  std::string text;
  for (const PooledItem* item = firstLent; item; item = item->nextLent) {
    GameObject* go = item->object.Get();
    // Objects lent while IsDebug was off carry no lending time for this report, and a destroyed
    // object can still be linked here, so both are passed over.
    if (!go || !item->debugTracked) continue;
    DebugArray.push_back(item->object);
    text += fmt::format("{} {}\n", item->lentAt, go->ToString());
  }
  // DebugArray is refreshed whenever IsDebug is on; ShowDebugs decides only whether the text is
  // logged.
  if (Game::Managers::GameManager::ShowDebugs) Engine::Log::Info("{0}", text);
}

}  // namespace Game::GlobalComponent
