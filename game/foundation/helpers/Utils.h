#pragma once
// Puts one hierarchy into the pose of another of the same build (a car's moving parts into a
// sample pose).
#include "engine/core/Forward.h"

namespace Game::GlobalComponent {

class Utils {
 public:
  // Copies local position, rotation and scale, then pairs each child of ethalon with the subject's
  // child of the same index when the names match, else with the subject's child of that name, and
  // goes on down. Children without a partner are skipped.
  static void CopyTransforms(const Engine::Transform* ethalon, Engine::Transform* subject);
};

}  // namespace Game::GlobalComponent
