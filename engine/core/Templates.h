#pragma once
// Templates: named recipes that build an object hierarchy. Instances are named name + "(Clone)".
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/Quaternion.h"

namespace Engine {

class GameObject;
class Transform;

class Templates {
 public:
  // The recipe builds the hierarchy and returns its root; the engine names the root.
  using Recipe = std::function<GameObject*()>;

  static void Register(std::string name, Recipe recipe);
  static bool Has(std::string_view name);
  static std::vector<std::string> Names();
  // The one built, inactive instance kept outside the scenes for inspection. Null for unknown names.
  static GameObject* Prototype(std::string_view name);

  // Null, with a log line, for an unknown template.
  static GameObject* Instantiate(std::string_view name, Transform* parent = nullptr);
  static GameObject* Instantiate(std::string_view name, Vector3 position, Quaternion rotation,
                                 Transform* parent = nullptr);
  // By prototype or any instance of a template.
  static GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                                 Transform* parent = nullptr);
  static GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
};

}  // namespace Engine
