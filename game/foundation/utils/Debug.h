#pragma once
// Switches on scene objects that tolerate a missing object, and small log helpers, for the camera
// kit. A missing object (null or destroyed) is left alone and reads as inactive.
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Game::Character::Utils {

class Debug {
 public:
  static void SetActive(Engine::GameObject* object, bool status);
  // The object's own flag, whatever its parents say.
  static bool IsActive(const Engine::GameObject* object);
  // Every descendant depth first, then the object itself.
  static void SetActiveRecursively(Engine::GameObject* object, bool status);
  // Mesh and skinned mesh renderers of the object and its children.
  static void SetVisible(Engine::GameObject* object, bool status, bool includeInactive);
  // Every collider of the object and its active children.
  static void EnableCollider(Engine::GameObject* object, bool status);
  // At the end of the frame.
  static void Destroy(Engine::Object* object, bool allowDestroyingAssets = false);
  // The mean of the mesh renderers' bounds centres below the object; else the first skinned mesh
  // renderer's centre; else the object's position.
  static Engine::Vector3 GetCentroid(const Engine::GameObject* object);

  // Logs "Assert! " + message as an error when the condition fails.
  static void Assert(bool condition, std::string_view message);

  template <class... Args>
  static void Log(std::string_view format, Args&&... args) {
    Engine::Log::Info(format, std::forward<Args>(args)...);
  }
  template <class T>
  static void Log(const T& value) {
    Engine::Log::Info("{0}", value);
  }
  static void ClearLog() {}
};

}  // namespace Game::Character::Utils
