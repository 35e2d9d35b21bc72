#pragma once
// Callbacks run just before a lent object goes back to its pool.
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"

namespace Game::GlobalComponent {

class PoolEventProcessor {
 public:
  // A callback that takes the pooled object. Two are equal when they call the same method on the
  // same target; a callback whose target has been destroyed is skipped.
  class PoolEvent {
   public:
    using Callback = std::function<void(Engine::GameObject* poolingObject)>;

    // A method of a target: PoolEvent::Of<&Sparks::OnReturned>(this).
    template <auto Method, class T>
    static PoolEvent Of(T* target) {
      PoolEvent e;
      e.invoker_ = &CallMethod<Method, T>;
      e.target_ = target;
      e.targetLife_ = LifeOf(target);
      e.hasTarget_ = true;
      return e;
    }
    // A free function: PoolEvent::Of<&OnReturned>().
    template <auto Function>
    static PoolEvent Of() {
      PoolEvent e;
      e.invoker_ = &CallFunction<Function>;
      return e;
    }
    // Any callable; equal only to copies of this event.
    explicit PoolEvent(Callback callback);

    void operator()(Engine::GameObject* poolingObject) const;
    bool operator==(const PoolEvent& other) const;

   private:
    using Invoker = void (*)(const PoolEvent&, Engine::GameObject*);
    PoolEvent() = default;

    template <auto Method, class T>
    static void CallMethod(const PoolEvent& e, Engine::GameObject* go) {
      (static_cast<T*>(e.target_)->*Method)(go);
    }
    template <auto Function>
    static void CallFunction(const PoolEvent&, Engine::GameObject* go) {
      Function(go);
    }
    static void CallCallable(const PoolEvent& e, Engine::GameObject* go);
    template <class T>
    static std::shared_ptr<Engine::ObjectLife> LifeOf(T* target) {
      if constexpr (std::is_base_of_v<Engine::Object, T>) {
        return target ? static_cast<const Engine::Object*>(target)->Life() : nullptr;
      } else if constexpr (std::is_polymorphic_v<T>) {
        const auto* o = dynamic_cast<const Engine::Object*>(target);
        return o ? o->Life() : nullptr;
      } else {
        return nullptr;
      }
    }

    Invoker invoker_ = nullptr;
    void* target_ = nullptr;
    std::shared_ptr<Engine::ObjectLife> targetLife_;
    std::shared_ptr<const Callback> callable_;
    bool hasTarget_ = false;
  };

  // Adds the callback to the object's list unless an equal one is there.
  void Add(Engine::GameObject* poolingObject, PoolEvent poolEvent);
  // Runs the object's callbacks newest first, each guarded (an exception is logged and the next one
  // still runs), then empties the list so that each registration fires at most once.
  void RunBeforeReturn(Engine::GameObject* poolingObject);

 private:
  // By instance id, which is never reused. An entry stays for the object's lifetime.
  std::unordered_map<int, std::vector<PoolEvent>> beforeReturnToPoolEvent;
};

using PoolEvent = PoolEventProcessor::PoolEvent;

}  // namespace Game::GlobalComponent
