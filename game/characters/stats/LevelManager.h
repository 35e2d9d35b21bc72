#pragma once
// The experience curve: experience turns into player levels, each granting an upgrade point.
#include <functional>

#include "engine/core/Component.h"

namespace Game::Character::Stats {

class LevelManager : public Engine::Component {
 public:
  int ExpForFirstLevel = 1000;
  float PercenOfExpForNextLevel = 0.1f;
  // Experience needed to leave the current level.
  int ExpForNextLevel = 0;
  // Run after every level-up; wired by the scene.
  std::function<void()> OnLevelUpAction;

  static LevelManager* Instance();

  // Several level-ups can follow from one gain; the VIP bonus applies to the gain itself only.
  void AddExperience(int exp, bool useVIPmult);
  void LevelUp();
  // exp grown lvl times by PercenOfExpForNextLevel, truncated at every step, in single precision.
  int CalculateExpForLvl(int lvl, int exp) const;

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Game::Character::Stats
