#pragma once
// The player's progression counters: bounded integers, each with a VIP bonus factor and a growth
// since its last write that triggers the next write. The manager lives for the whole run; the
// rest of the game reaches it through the static properties.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Forward.h"
#include "game/foundation/serialization/Serializable.h"

namespace Game::Character {

enum class PlayerInfoType {
  Money = 0,
  Gems = 1,
  Experience = 2,
  LvL = 3,
  VipLvL = 4,
  UpgradePoints = 5,
  AllReceivedGems = 6,
  TotalReceivedMoney = 7,
  TotalSpentMoney = 8,
  TotalTimeInGame = 9,
};

class PlayerInfoManager : public Engine::Component {
 public:
  class InfoItem {
   public:
    // Range 0 ... 1000000, factor 1, threshold 1, value 0.
    InfoItem() = default;
    // Copies range, factor, threshold and value; the copy counts its value as written.
    InfoItem(const InfoItem& other);
    InfoItem& operator=(const InfoItem& other);
    InfoItem(int startValue, int minValue, int maxValue, float vipMultipler, int changeToSave);

    int Value() const { return currentValue; }
    float GetVipMult() const { return vipMultipler; }
    int GetMaxValue() const { return maxValue; }
    int GetLastValueChange() const { return lastValueChange; }
    bool AvaibleToSave() const;
    void OnValueSave() { lastSavedValue = currentValue; }
    // Adds the amount, with the bonus of vipLevel when asked, clamped into the range.
    void ChangeCurrentValue(int amount, bool useVipMultipler, int vipLevel);

    int minValue = 0;
    int maxValue = 1000000;
    // Percent added per VIP level.
    float vipMultipler = 1;
    int changeToSave = 1;
    int currentValue = 0;
    int lastSavedValue = 0;
    // The last requested change, after the bonus and before clamping.
    int lastValueChange = 0;
  };

  using OnInfoValueChanged = std::function<void(int)>;

  // The template of each counter that has one; the others use a default item.
  static const std::map<PlayerInfoType, InfoItem>& ItemDefaultValues();
  // The counters a progress wipe keeps.
  static const std::vector<PlayerInfoType>& NotClearedInfo();
  // The registered manager, or null.
  static PlayerInfoManager* Instance();
  // The stored key of a counter: its member name + "PlayerInfo".
  static std::string KeyOf(PlayerInfoType type);

  // Counters of the registered manager; without one they raise "PlayerInfoManager is not
  // initialized".
  static int Money();
  static void SetMoney(int value);
  static int Gems();
  static void SetGems(int value);
  static int Experience();
  static void SetExperience(int value);
  static int Level();
  static void SetLevel(int value);
  static int VipLevel();
  static void SetVipLevel(int value);
  static int UpgradePoints();
  static void SetUpgradePoints(int value);
  static int AllRecievedGems();
  static void SetAllRecievedGems(int value);
  static int TotalReceivedMoney();
  static void SetTotalReceivedMoney(int value);
  static int TotalSpentMoney();
  static void SetTotalSpentMoney(int value);
  static int TotalTimeInGame();
  static void SetTotalTimeInGame(int value);

  int GetInfoValue(PlayerInfoType type) const;
  // Moves the counter to the value, clamped and without the VIP bonus, then notifies.
  void SetInfoValue(PlayerInfoType type, int value);
  void ChangeInfoValue(PlayerInfoType type, int amount, bool useVipMultipler);
  int GetMaxValue(PlayerInfoType type) const;
  // The counter's factor times the current VIP level: the percentage the bonus adds.
  float GetVipMult(PlayerInfoType type) const;
  // Listeners of a counter are called in registration order with its new value. They must not
  // add or remove listeners of the same counter while they are called.
  void AddOnValueChangedEvent(PlayerInfoType type, OnInfoValueChanged listener);
  // Writes every counter; only the registered manager does.
  void SaveAllInfoValues();

  static void AddSpendMoney(int money);
  // Resets the progress counters in the store (and in the registered manager); the gems become
  // the number ever received.
  static void ClearPlayerInfo();

  const InfoItem& Item(PlayerInfoType type) const { return InfoItems.at(type); }

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  static PlayerInfoManager& Require();
  void InitInfoDictionary();
  void CallChangeEvents(PlayerInfoType type);
  void SaveItemInfoValue(PlayerInfoType type);
  void OnSceneLoaded(Engine::Scene& scene);
  void OnSceneUnloaded(Engine::Scene& scene);

  std::map<PlayerInfoType, InfoItem> InfoItems;
  std::map<PlayerInfoType, std::vector<OnInfoValueChanged>> infoEvents;
};

}  // namespace Game::Character

SOLVANE_ENUM(Game::Character::PlayerInfoType, "Game.Character.PlayerInfoType", Money, Gems, Experience, LvL, VipLvL,
             UpgradePoints, AllReceivedGems, TotalReceivedMoney, TotalSpentMoney, TotalTimeInGame);
