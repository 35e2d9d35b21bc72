/*
 * Spends upgrade points on stat levels. Upgrade checks for a point, then the player-level gate,
 * then the top level, and only when these pass does it take the point, store the raised level and
 * move the button's bar. Points and player level come from PlayerInfoManager, stat levels from
 * StatsManager, so nothing is cached here.
 */
#include "game/characters/stats/UpgradeManager.h"

#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/ui/Selectable.h"
#include "game/characters/player/PlayerInfoManager.h"
#include "game/characters/stats/StatsManager.h"
#include "game/foundation/managers/GameManager.h"

namespace Game::Character::Stats {

namespace {
using Registry = Engine::SceneSingleton<UpgradeManager>;
// The last index of the six values a StatsMas holds.
constexpr int kTopLevel = 5;

void DebugMessage(const char* text) {
  if (Managers::GameManager::ShowDebugs) Engine::Log::Info("{0}", text);
}
}  // namespace

UpgradeManager* UpgradeManager::Instance() { return Registry::Find(); }

void UpgradeManager::Awake() { Registry::Register(this); }
void UpgradeManager::OnDestroy() { Registry::Unregister(this); }

// With a table of 1, 3, 5, a player at level 4 may raise a stat from level 1, which needs 3, but
// not from level 2, which needs 5.
bool UpgradeManager::EnoughLevelForStatUping(const UpgradeElement& element) const {
  if (LevelPerStatLevel.empty()) return true;
  const int level = PlayerInfoManager::Level();
  // Reaching the last entry opens the gate for every stat level, including those past the table's
  // end; this counts on the table ascending.
  if (level >= LevelPerStatLevel.back()) return true;
  const int statLevel = StatsManager::GetStat(element.stat);
  // A level the table does not reach has no gate to pass.
  if (statLevel < 0 || statLevel >= static_cast<int>(LevelPerStatLevel.size())) return false;
  return level >= LevelPerStatLevel[static_cast<std::size_t>(statLevel)];
}

void UpgradeManager::Upgrade(UpgradeElement& element) {
  if (PlayerInfoManager::UpgradePoints() > 0 && EnoughLevelForStatUping(element)) {
    const int level = StatsManager::GetStat(element.stat);
    if (level < kTopLevel) {
      PlayerInfoManager::SetUpgradePoints(PlayerInfoManager::UpgradePoints() - 1);
      // Also makes the registered StatsManager re-read its levels, so the new value applies at
      // once.
      StatsManager::SaveStat(element.stat, level + 1);
      if (Engine::Slider* bar = element.progressBar.Get()) bar->SetValue(static_cast<float>(level + 1));
      // The player re-reads its stats here once it exists.
      return;
    }
    DebugMessage("max lvl for this stat");
    return;
  }
  DebugMessage("Not enught upgrade points or not Enough Level For Stat Uping");
}

}  // namespace Game::Character::Stats
