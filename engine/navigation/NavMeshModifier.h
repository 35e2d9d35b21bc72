#pragma once
// Overrides how an object's colliders (and, by default, its children's) go into the navigation bake:
// another area, left out, or a trigger taken in (a water volume marks the ground inside it).
#include <string>

#include "engine/core/Component.h"

namespace Engine {

class NavMeshModifier : public Component {
 public:
  // An area name to use instead of "Walkable"; empty keeps the default.
  std::string area;
  // Leave the colliders out of the bake.
  bool ignoreFromBuild = false;
  // Take trigger colliders in: their volume marks the walkable ground inside it with the area.
  bool includeTriggers = false;
  // Whether the override reaches the children; a nearer modifier below always wins.
  bool applyToChildren = true;

  void SetArea(std::string name) { area = std::move(name); }
};

}  // namespace Engine
