#pragma once
// Small helpers on engine types that many parts of the game use.
#include "engine/core/Layers.h"
#include "engine/core/World.h"

class ExtensionMethods {
 public:
  // Takes every child off the transform and destroys it at the end of the frame.
  static void DestroyChildrens(Engine::Transform* transform);
  // Whether bit `layer` of the mask is set.
  static bool LayerInMask(Engine::LayerMask mask, int layer) { return mask.Contains(layer); }
  // The object's T, or null for a missing object or component.
  template <class T>
  static T* MyGetComponent(const Engine::GameObject* object) {
    return Engine::Ref<const Engine::GameObject>(object) ? object->GetComponent<T>() : nullptr;
  }
};
