#pragma once
// The four kinds of single instance the game uses, each reached through a static Instance():
//   FirstWins  - the first live instance registers; later ones stay unregistered.
//   LastWins   - the instance that woke last is the one.
//   Persistent - the first lives for the whole run (survives scene loads); later copies are destroyed.
//   PlainSingleton - a plain object made on first use, anew for each world.
// Scene singletons found absent fall back to FindObjectOfType, which remembers its answer until a
// component of the type appears, so asking each step for a manager the scene lacks searches once;
// Require raises NotInitializedError with the owner's fixed text when none is there.
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/World.h"

namespace Engine {

class NotInitializedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class SingletonKind { FirstWins, LastWins, Persistent };

template <class T, SingletonKind Kind = SingletonKind::FirstWins>
class SceneSingleton {
 public:
  // Call from the component's Awake. Returns false when this copy is not the instance (and, for
  // the persistent kind, has been destroyed).
  static bool Register(T* self) {
    T* current = instance_.Get();
    if (current == self) return true;
    if constexpr (Kind == SingletonKind::LastWins) {
      instance_ = self;
      return true;
    } else {
      if (current) {
        if constexpr (Kind == SingletonKind::Persistent) Destroy(self->gameObject());
        return false;
      }
      instance_ = self;
      if constexpr (Kind == SingletonKind::Persistent) DontDestroyOnLoad(self->gameObject());
      return true;
    }
  }
  // Call from OnDestroy; only the registered instance clears the slot.
  static void Unregister(T* self) {
    if (instance_.Raw() == self) instance_.Reset();
  }

  // The instance or null, looking in the scenes (FindObjectOfType) when none registered.
  static T* Find() {
    if (T* t = instance_.Get()) return t;
    if (T* found = FindObjectOfType<T>()) {
      instance_ = found;
      return found;
    }
    return nullptr;
  }
  static bool Exists() { return Find() != nullptr; }
  // The registered instance or null, without the search: for hot paths that must not scan the scenes.
  static T* Registered() { return instance_.Get(); }
  // The instance, or NotInitializedError with the given text.
  static T& Require(const char* missingText) {
    if (T* t = Find()) return *t;
    throw NotInitializedError(missingText);
  }
  static void Reset() { instance_.Reset(); }

 private:
  static inline Ref<T> instance_;
};

// A plain object made on first use; a new world gets a new one, so tests start clean.
template <class T>
class PlainSingleton {
 public:
  static T& Instance() {
    World* w = World::Current();
    std::uint64_t id = w ? w->Id() : 0;
    if (!instance_ || worldId_ != id) {
      instance_ = std::make_unique<T>();
      worldId_ = id;
    }
    return *instance_;
  }
  static void Reset() {
    instance_.reset();
    worldId_ = 0;
  }

 private:
  static inline std::unique_ptr<T> instance_;
  static inline std::uint64_t worldId_ = 0;
};

}  // namespace Engine
