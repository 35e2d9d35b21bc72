#pragma once
// Code that runs on an animator state's enter, steps and exit. Game code registers the types by
// name; controllers list the names on their states and machines. Each animator gets its own instances.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

class Animator;
struct AnimatorStateInfo;

class StateBehaviour {
 public:
  virtual ~StateBehaviour() = default;
  virtual void OnStateEnter(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
  virtual void OnStateUpdate(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
  virtual void OnStateExit(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
  virtual void OnStateMachineEnter(Animator&, int /*stateMachinePathHash*/) {}
  virtual void OnStateMachineExit(Animator&, int /*stateMachinePathHash*/) {}
};

class StateBehaviours {
 public:
  using Factory = std::function<std::unique_ptr<StateBehaviour>()>;
  // A later registration of the same name replaces the earlier one.
  static void Register(std::string name, Factory factory);
  template <class T>
  static void Register(std::string name) {
    Register(std::move(name), [] { return std::make_unique<T>(); });
  }
  // Null for a name nobody registered.
  static std::unique_ptr<StateBehaviour> Create(std::string_view name);
};

}  // namespace Engine
