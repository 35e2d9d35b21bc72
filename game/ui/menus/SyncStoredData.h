#pragma once
// The one-time migration of data stored by an older version of the game: old money (with a
// bonus for each weapon bought then) and old experience are rescaled after a progress wipe, and
// the current data version is stored so that it never runs again.
#include <string>
#include <vector>

#include "engine/core/Forward.h"
#include "engine/ui/Graphic.h"

class SyncStoredData : public Engine::Component {
 public:
  // Scene settings.
  bool work = false;
  std::string VersionKey;
  float MoneyExchangeRate = 1;
  float ExpExchangeRate = 1;
  Engine::Ref<Engine::Text> debug;
  Engine::Ref<Engine::GameObject> Panel;

  // The values before and after conversion.
  int currentMoney = 0;
  int currentSP = 0;
  int currentExp = 0;
  int newMoney = 0;
  int newExp = 0;
  // Every weapon name, filled when the object wakes.
  std::vector<std::string> WeaponsNames;

  // Money granted for each weapon that an older version stored as bought.
  static constexpr int OldWeaponMoney = 3000;
  static constexpr float PanelSeconds = 5;

  void Awake() override;
  // Runs the check and, when needed, the migration; needs the player counters' manager.
  void Start() override;

 private:
  bool UserHaventActualVersionKey() const;
  bool HaveDataForSave();
  void UpdateData();
  void ConvertStats();
  void AddVersionKey();
  void ShowMessage();
  void ClearAllPrefs();
  void DisablePanel();
  void SetDebugText(std::string text);
};
