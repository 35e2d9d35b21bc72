/*
 * Loads the stored stat levels, looks up the value each level stands for and sizes the stamina
 * from the result. The profile is the lasting store, and SpentPoints is a copy that Init
 * refreshes. Saving a level runs Init on the registered manager, so a save of any stat also
 * refills the stamina.
 */
#include "game/characters/stats/StatsManager.h"

#include <algorithm>

#include "game/foundation/profile/BaseProfile.h"
#include "game/foundation/profile/EnumNames.h"

namespace Game::Character::Stats {

namespace {
// Not owned: Init sets it and the destructor clears it, so it does not outlive its manager.
StatsManager* instance = nullptr;
}

float StatsMas::ActualValue() const {
  // A level outside 0 ... 5 reads the nearest level rather than memory past the table.
  return values[static_cast<std::size_t>(std::clamp(SpentPoints, 0, static_cast<int>(values.size()) - 1))];
}

StatsManager::StatsManager() { stamina.Max = 100; }

StatsManager::~StatsManager() {
  if (instance == this) instance = nullptr;
}

StatsManager* StatsManager::Instance() { return instance; }

int StatsManager::GetStat(StatsList stat) {
  return BaseProfile::ResolveValue<int>(Game::GlobalComponent::MemberName(stat), 0);
}

void StatsManager::SaveStat(StatsList stat, int level) {
  BaseProfile::StoreValue(level, Game::GlobalComponent::MemberName(stat));
  if (instance) instance->Init();
}

void StatsManager::Init() {
  if (!instance) instance = this;
  // The levels must be read first, because UpdateStats takes the stamina value from SpentPoints.
  UpdateSpentPoints();
  UpdateStats();
}

void StatsManager::UpdateSpentPoints() {
  for (StatsMas& entry : upgradeValues) entry.SpentPoints = GetStat(entry.stat);
}

void StatsManager::UpdateStats() {
  const float v = GetPlayerStat(StatsList::Stamina);
  stamina.Setup(v, v);
  // A stamina value of 120 over the default 60 seconds gives 2 per second.
  stamina.RegenPerSecond = v / static_cast<float>(TimeForFullStaminaRegeneration);
}

float StatsManager::GetPlayerStat(StatsList stat) const {
  for (auto it = upgradeValues.rbegin(); it != upgradeValues.rend(); ++it) {
    if (it->stat == stat) return it->ActualValue();
  }
  return 0;
}

}  // namespace Game::Character::Stats
