#include "game/ui/menus/SyncStoredData.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "engine/core/World.h"
#include "engine/storage/PreferenceStore.h"
#include "game/characters/player/PlayerInfoManager.h"
#include "game/foundation/profile/BaseProfile.h"
#include "game/foundation/profile/EnumNames.h"
#include "game/foundation/profile/ProfileKeys.h"
#include "game/ui/shop/PlayerStoreProfile.h"
#include "game/ui/shop/WeaponNameList.h"

namespace {

using Game::Character::PlayerInfoManager;

// Truncates toward zero; products beyond the int range stop at its ends.
int TruncateToInt(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (value < -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

}  // namespace

void SyncStoredData::Awake() { WeaponsNames = Game::GlobalComponent::MemberNames<Game::Shop::WeaponNameList>(); }

void SyncStoredData::Start() {
  if (!work) return;
  if (!UserHaventActualVersionKey()) {
    SetDebugText("User already have version actual key");
  } else if (HaveDataForSave()) {
    UpdateData();
  } else {
    // Nothing of an older version is stored: this store is of the current version. Without the
    // key, the first start after the player earned anything would take the progress for old data.
    AddVersionKey();
  }
  Invoke("DisablePanel", PanelSeconds, [this] { DisablePanel(); });
}

bool SyncStoredData::UserHaventActualVersionKey() const {
  return !(Engine::Prefs::HasKey(ProfileKeys::VersionKey) &&
           Engine::Prefs::GetString(ProfileKeys::VersionKey) == VersionKey);
}

bool SyncStoredData::HaveDataForSave() {
  currentMoney = PlayerInfoManager::Money();
  currentExp = PlayerInfoManager::Experience();
  currentSP = PlayerInfoManager::UpgradePoints();
  for (const std::string& weapon : WeaponsNames) {
    if (Game::Shop::PlayerStoreProfile::GetOldWeapon(weapon)) currentMoney += OldWeaponMoney;
  }
  return currentMoney != 0 || currentExp != 0;
}

void SyncStoredData::UpdateData() {
  ConvertStats();
  AddVersionKey();
  ShowMessage();
}

void SyncStoredData::ConvertStats() {
  ClearAllPrefs();
  newMoney = TruncateToInt(MoneyExchangeRate * static_cast<float>(currentMoney));
  newExp = TruncateToInt(ExpExchangeRate * static_cast<float>(currentExp));
  PlayerInfoManager::SetMoney(newMoney);
  PlayerInfoManager::SetExperience(newExp);
  PlayerInfoManager::SetUpgradePoints(currentSP);
  // Counters below their write threshold would otherwise wait in memory while the version key,
  // written next, already marks the migration as done.
  PlayerInfoManager::Instance()->SaveAllInfoValues();
}

void SyncStoredData::AddVersionKey() {
  Engine::Prefs::SetString(ProfileKeys::VersionKey, VersionKey);
  Engine::Prefs::Save();
}

void SyncStoredData::ShowMessage() {
  SetDebugText(fmt::format("old money {0}, new money {1} \n old exp {2}, new exp {3}", currentMoney, newMoney,
                           currentExp, newExp));
}

void SyncStoredData::ClearAllPrefs() { BaseProfile::ClearBaseProfileWithoutSystemSettings(); }

void SyncStoredData::DisablePanel() {
  if (Engine::GameObject* panel = Panel.Get()) panel->SetActive(false);
}

void SyncStoredData::SetDebugText(std::string text) {
  if (Engine::Text* label = debug.Get()) label->text = std::move(text);
}
