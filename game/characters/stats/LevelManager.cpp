/*
 * Turns gained experience into levels. A gain is added to the stored total; while that total
 * covers the cost of the current level, a level is bought and the remainder goes round again.
 * PlayerInfoManager holds the level, experience and upgrade points, while this component caches
 * the cost, which is recomputed after each level bought. Awake computes the first cost, so it has
 * to run before experience is added.
 */
#include "game/characters/stats/LevelManager.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "game/characters/player/PlayerInfoManager.h"
#include "game/foundation/managers/GameManager.h"
#include "game/missions/events/GameEventManager.h"

namespace Game::Character::Stats {

namespace {
using Registry = Engine::SceneSingleton<LevelManager, Engine::SingletonKind::LastWins>;

// Converting an out-of-range float to int is undefined, so both bounds are tested first. The
// negated comparison also sends NaN to the largest int.
int Saturate(float x) {
  if (!(x < static_cast<float>(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
  if (!(x > static_cast<float>(std::numeric_limits<int>::min()))) return std::numeric_limits<int>::min();
  return static_cast<int>(x);
}

PlayerInfoManager& Info() {
  if (PlayerInfoManager* m = PlayerInfoManager::Instance()) return *m;
  throw Engine::NotInitializedError("PlayerInfoManager is not initialized");
}
}  // namespace

LevelManager* LevelManager::Instance() { return Registry::Find(); }

void LevelManager::Awake() {
  Registry::Register(this);
  ExpForNextLevel = CalculateExpForLvl(PlayerInfoManager::Level(), ExpForFirstLevel);
}

void LevelManager::OnDestroy() { Registry::Unregister(this); }

int LevelManager::CalculateExpForLvl(int lvl, int exp) const {
  float x = static_cast<float>(exp);
  for (int i = 0; i < lvl; ++i) x = std::trunc(x + PercenOfExpForNextLevel * x);
  return Saturate(x);
}

void LevelManager::AddExperience(int exp, bool useVIPmult) {
  PlayerInfoManager& info = Info();
  bool vip = useVIPmult;
  // With the default curve at level 0 and no experience, a plain gain of 2500 pays 1000 and leaves
  // 1500, then pays 1100 and leaves 400, which is below the next cost of 1210.
  for (;;) {
    info.ChangeInfoValue(PlayerInfoType::Experience, exp, vip);
    vip = false;
    if (PlayerInfoManager::Experience() < ExpForNextLevel) return;
    // A level that costs nothing would level up forever.
    if (ExpForNextLevel <= 0) {
      Engine::Log::Error("{0}: a level costs {1} experience; no level-up", Name(), ExpForNextLevel);
      return;
    }
    const int oldCost = ExpForNextLevel;
    LevelUp();
    exp = PlayerInfoManager::Experience() - oldCost;
    ExpForNextLevel = CalculateExpForLvl(PlayerInfoManager::Level(), ExpForFirstLevel);
    PlayerInfoManager::SetExperience(0);
  }
}

// Leaves the experience and ExpForNextLevel alone; AddExperience updates both afterwards, so
// OnLevelUpAction sees the new level with the old total and cost.
void LevelManager::LevelUp() {
  PlayerInfoManager& info = Info();
  info.ChangeInfoValue(PlayerInfoType::UpgradePoints, 1, false);
  info.ChangeInfoValue(PlayerInfoType::LvL, 1, false);
  const int level = PlayerInfoManager::Level();
  GlobalComponent::GameEventManager::Instance().Event.GetLevelEvent(level);
  if (OnLevelUpAction) OnLevelUpAction();
  if (Managers::GameManager::ShowDebugs) Engine::Log::Info("new lvl: {0}", level);
}

}  // namespace Game::Character::Stats
