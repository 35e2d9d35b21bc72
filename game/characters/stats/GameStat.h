#pragma once
// The persistent game settings object: the names under which a character rig's hips bone is found
// when the character is swapped for its ragdoll.
#include <string>

#include "engine/core/Component.h"

namespace Game::Character::Stats {

class GameStat : public Engine::Component {
 public:
  class RagdollName {
   public:
    std::string metaRig = "metarig";
    std::string getHipsTransform = "metarig/mixamorig:Hips";
    std::string hipsTransform = "mixamorig:Hips";
  };

  // The first GameStat; it survives scene changes, and later copies destroy their objects.
  static GameStat* instance();

  RagdollName ragdollName;

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Game::Character::Stats
