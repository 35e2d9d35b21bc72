#pragma once
// The camera collision's parameter store: distances, speeds, tags and the algorithm, in the modes
// "Default" and "Transformer".
#include "game/camera/config/DefaultConfigs.h"

namespace Game::Character {

class CollisionConfig : public DefaultConfig {
 public:
  const char* KindName() const override { return "CollisionConfig"; }

 protected:
  void BuildTables() override;
};

}  // namespace Game::Character
