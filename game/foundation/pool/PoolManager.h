#pragma once
// Lends scene objects made from templates and takes them back, so that everything that comes and
// goes during play is made once and reused. Pools are keyed by the template object's name.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Forward.h"
#include "game/foundation/pool/IInitable.h"
#include "game/foundation/pool/PoolEventProcessor.h"
#include "game/foundation/timing/SlowUpdateProc.h"

namespace Game::GlobalComponent {

class PoolManager : public Engine::Component {
 public:
  class PoolConfig {
   public:
    Engine::Ref<Engine::GameObject> Prefab;
    int InitialCount = 2;
    int MaximumCount = 100;
    // The types of the template's IInitable components, one entry per component, in order.
    std::vector<const std::type_info*> InitableComponents;

    // Vacant copies wait under this holder, a child of the manager.
    Engine::GameObject* Wrapper() const { return wrapper.Get(); }
    int ItemsInUse() const { return itemsInUse; }
    const std::string& Name() const { return name; }

   private:
    friend class PoolManager;
    std::string name;
    std::string recipe;  // the template that makes the copies, which may be named otherwise
    Engine::Ref<Engine::GameObject> wrapper;
    int itemsInUse = 0;
  };

  class PoolFillRequest {
   public:
    std::vector<Engine::Ref<Engine::GameObject>>* VacantObjects = nullptr;
    PoolConfig* Config = nullptr;
    int ToFillCount = 0;
  };

  // The registered manager; NotInitializedError "PoolManager is not initialized" when there is none.
  static PoolManager& Instance();

  // Records the lending time of every object and dumps the list every 10 s.
  bool IsDebug = false;
  // The lent objects as of the last debug dump.
  std::vector<Engine::Ref<Engine::GameObject>> DebugArray;
  // Objects lent across all pools.
  int ItemInUseCount = 0;

  // Creates the pool for the template unless one has its name. A copy made at run time is refused
  // with std::invalid_argument "Prefab based objects are only allowed".
  void InitPoolingPrefab(Engine::GameObject* prefab, int initialCount);
  void InitPoolingPrefab(Engine::Component* prefab, int initialCount);

  // Lends an object (creating the pool with 2 copies if needed); null when none can be had.
  Engine::GameObject* GetFromPool(Engine::GameObject* prefab);
  Engine::GameObject* GetFromPool(Engine::GameObject* prefab, Engine::Vector3 position, Engine::Quaternion rotation);
  // Typed forms return the lent object's component T, or null.
  template <class T>
  T* GetFromPool(T* prefab) {
    return GetFromPool(prefab, Engine::Vector3::Zero(), Engine::Quaternion::Identity());
  }
  template <class T>
  T* GetFromPool(T* prefab, Engine::Vector3 position, Engine::Quaternion rotation) {
    if (!prefab) return nullptr;
    Engine::GameObject* go = GetFromPool(ObjectOf(prefab), position, rotation);
    return go ? go->GetComponent<T>() : nullptr;
  }
  template <class T>
  T* GetFromPool(Engine::GameObject* prefab) {
    return GetFromPool<T>(prefab ? prefab->GetComponent<T>() : nullptr);
  }
  // Lends from an existing pool by name, never creating one.
  Engine::GameObject* GetFromPoolNotInitable(std::string_view poolName, Engine::Vector3 position,
                                             Engine::Quaternion rotation);
  template <class T>
  T* GetFromPoolNotInitable(std::string_view poolName, Engine::Vector3 position, Engine::Quaternion rotation) {
    Engine::GameObject* go = GetFromPoolNotInitable(poolName, position, rotation);
    return go ? go->GetComponent<T>() : nullptr;
  }

  // True when the object was lent and is back, or already lies under the manager.
  bool ReturnToPool(Engine::GameObject* poolingObject);
  bool ReturnToPool(Engine::Component* poolingObject);
  // Returns the lending after a wait of game time. A lending that ends earlier is left alone, as
  // is the object's next lending.
  bool ReturnToPoolWithDelay(Engine::GameObject* poolingObject, float seconds);
  bool ReturnToPoolWithDelay(Engine::Component* poolingObject, float seconds);
  // Registers a callback for the next return of a lent object.
  bool AddBeforeReturnEvent(Engine::GameObject* poolingObject, PoolEvent poolEvent);
  bool AddBeforeReturnEvent(Engine::Component* poolingObject, PoolEvent poolEvent);

  // The template a lent object was made from; null for anything not lent.
  Engine::GameObject* PrefabOf(Engine::GameObject* poolingObject) const;

  // Writes the component T of each lent object that has one, in lending order, until the array
  // is full; returns the count written.
  template <class T>
  int GetItemInUse(std::span<T*> array) const {
    std::size_t count = 0;
    for (const PooledItem* item = firstLent; item && count < array.size(); item = item->nextLent) {
      if (Engine::GameObject* go = item->object.Get())
        if (T* c = go->GetComponent<T>()) array[count++] = c;
    }
    return static_cast<int>(count);
  }

  void Awake() override;
  // Ticks the debug timer, then the refill timer.
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  // One pool: its settings and its vacant objects, the last of which is lent first.
  struct Pool {
    PoolConfig config;
    std::vector<Engine::Ref<Engine::GameObject>> vacant;
    bool ready = false;  // its first copies are made
  };

  // The IInitable calls of one object, worked out again whenever its components change.
  struct InitableCalls {
    std::vector<int> shape;  // the components' instance ids, which are never reused
    std::vector<IInitable*> calls;
  };

  // What the manager knows of each object a pool has made.
  struct PooledItem {
    Engine::Ref<Engine::GameObject> object;
    PoolConfig* config = nullptr;
    std::vector<Engine::Ref<Engine::GameObject>>* vacant = nullptr;
    bool lent = false;
    std::uint64_t lending = 0;  // counts the object's lendings
    bool debugTracked = false;
    float lentAt = 0;
    InitableCalls initables;
    // The lent objects in lending order, so that a return unlinks its own entry without a search.
    PooledItem* previousLent = nullptr;
    PooledItem* nextLent = nullptr;
  };

  static Engine::GameObject* ObjectOf(Engine::GameObject* go) { return go; }
  static Engine::GameObject* ObjectOf(Engine::Component* c) { return c ? c->gameObject() : nullptr; }
  // Interfaces reach their object through the dynamic type.
  template <class T>
  static Engine::GameObject* ObjectOf(T* other) {
    if constexpr (std::is_base_of_v<Engine::Component, T>) {
      return other->gameObject();
    } else {
      auto* c = dynamic_cast<Engine::Component*>(other);
      return c ? c->gameObject() : nullptr;
    }
  }

  Pool* FindPool(std::string_view name);
  Engine::GameObject* Lend(Pool& pool, Engine::Vector3 position, Engine::Quaternion rotation);
  static void PlaceAtRoot(Engine::Transform& t, Engine::Vector3 position, Engine::Quaternion rotation);
  PooledItem* FindLent(const Engine::GameObject* go);
  const PooledItem* FindLent(const Engine::GameObject* go) const;
  Engine::GameObject* MakeCopy(PoolConfig& config, std::vector<Engine::Ref<Engine::GameObject>>& vacant);
  int CompleteRequest(PoolFillRequest& request);
  static const std::vector<IInitable*>& Initables(Engine::GameObject* go, PooledItem& item);
  void AutoFillSlowUpdate();
  void DebugSlowUpdate();
  Engine::Routine ReturnAfter(Engine::Ref<Engine::GameObject> poolingObject, std::uint64_t lending, float seconds);

  // By template name.
  std::map<std::string, Pool, std::less<>> storage;
  // By instance id, every object a pool has made. An object is lent exactly when its entry says so.
  // Entries are never removed, and stay in place as the map grows.
  std::unordered_map<int, PooledItem> items;
  // Lent objects in lending order, linked through their entries.
  PooledItem* firstLent = nullptr;
  PooledItem* lastLent = nullptr;
  std::deque<PoolFillRequest> fillRequests;
  PoolEventProcessor eventProcessor;
  std::optional<SlowUpdateProc> slowUpdateProc;
  std::optional<SlowUpdateProc> autoFillUpdateProc;
};

}  // namespace Game::GlobalComponent
