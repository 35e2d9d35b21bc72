#pragma once
// The camera root "GameCamera" and the single camera-side services that live under it (the input
// manager, debug drawing, ...).
#include <string>

#include "engine/core/World.h"

namespace Game::Character {

class CameraInstance {
 public:
  static constexpr const char* RootName = "GameCamera";

  // The cached root while it lives; else the active object named "GameCamera"; else a new one.
  static Engine::GameObject* GetCameraRoot();

  // The first T on the root or its active children; else a new child object of the given name
  // carrying a new T.
  template <class T>
  static T* CreateInstance(const std::string& name) {
    Engine::GameObject* root = GetCameraRoot();
    if (T* found = root->GetComponent<T>()) return found;
    if (T* found = root->GetComponentInChildren<T>()) return found;
    return Engine::GameObject::Create(name, root->transform())->AddComponent<T>();
  }

 private:
  static inline Engine::Ref<Engine::GameObject> cameraRoot;
};

}  // namespace Game::Character
