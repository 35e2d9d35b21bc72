#pragma once
// Components: behaviour attached to a scene object, driven by the world's hooks.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Engine {

class GameObject;
class Transform;
class World;
class Collision;
class Collider;
namespace detail {
struct ComponentTypeLookups;
}

// Raised when code reaches through a handle to an object that has been destroyed.
class MissingReferenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Component : public Object {
 public:
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const std::string& Name() const;
  const std::string& Tag() const;
  bool CompareTag(std::string_view tag) const;

  // The enabled flag: a disabled component gets no steps and no enable hook.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const { return live_; }

  // The dynamic type's readable name.
  std::string TypeName() const;
  std::string ToString() const override;

  // Hooks, called by the world in this order: Awake, OnEnable, Start (before the first step),
  // FixedUpdate, Update, LateUpdate, OnDisable, OnDestroy.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  virtual void OnGUI() {}

  // Routines run until they end, are stopped, or the object is deactivated or destroyed.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Delayed calls by name on game time; they stop when the component is destroyed.
  void Invoke(std::string name, float delay, std::function<void()> call);
  void InvokeRepeating(std::string name, float delay, float rate, std::function<void()> call);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;
  bool IsInvoking() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class World;

  GameObject* gameObject_ = nullptr;
  const std::type_info* type_ = nullptr;
  // The remembered scene look-ups its exact type can change (engine/core/Lookups.h).
  detail::ComponentTypeLookups* lookups_ = nullptr;
  int behaviourIndex_ = -1;
  bool enabled_ = true;
  bool awakened_ = false;
  bool live_ = false;  // enabled and in an active hierarchy, with OnEnable called
  bool started_ = false;
  bool pendingStart_ = false;
  bool destroyPending_ = false;
  // Overrides none of the per-frame, GUI, pause or quit hooks, so the world's loops leave it out.
  bool passive_ = false;
};

namespace detail {
// True when T keeps the base's hook (an override, even an inaccessible one, counts as its own).
template <class T>
constexpr bool kInheritsFrameHooks = requires {
  requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
  requires std::is_same_v<decltype(&T::Update), void (Component::*)()>;
  requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
  requires std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>;
  requires std::is_same_v<decltype(&T::OnApplicationPause), void (Component::*)(bool)>;
  requires std::is_same_v<decltype(&T::OnApplicationQuit), void (Component::*)()>;
};
}  // namespace detail

}  // namespace Engine
