#pragma once
// The player's upgradable stats: a stored level from 0 to 5 per stat and a value per level, and
// the stamina that the stamina stat sizes.
#include <array>
#include <string>
#include <vector>

#include "game/characters/stats/CharacterStat.h"
#include "game/characters/stats/StatsList.h"

namespace Game::Character::Stats {

class StatsMas {
 public:
  std::string name;
  StatsList stat = StatsList::none;
  // The value at levels 0 to 5.
  std::array<float, 6> values{};
  // The current level, 0 ... 5.
  int SpentPoints = 0;

  float ActualValue() const;
};

class StatsManager {
 public:
  StatsManager();
  ~StatsManager();
  StatsManager(const StatsManager&) = delete;
  StatsManager& operator=(const StatsManager&) = delete;

  // The first manager that ran Init; later ones never replace it.
  static StatsManager* Instance();
  // The stored level of a stat (0, and stored, when absent).
  static int GetStat(StatsList stat);
  // Stores the level, then re-reads every level on the instance.
  static void SaveStat(StatsList stat, int level);

  int TimeForFullStaminaRegeneration = 60;
  CharacterStat stamina;
  std::vector<StatsMas> upgradeValues;

  void Init();
  void UpdateSpentPoints();
  // Refills the stamina to the stamina stat's value, regenerating fully in
  // TimeForFullStaminaRegeneration seconds.
  void UpdateStats();
  // The last listed entry of the stat wins; 0 when none is listed.
  float GetPlayerStat(StatsList stat) const;
};

}  // namespace Game::Character::Stats
