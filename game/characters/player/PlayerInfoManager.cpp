/*
 * Keeps the player's counters, such as money, gems, levels and running totals, as clamped integers
 * in InfoItems. Awake must have filled them on the registered instance before the static accessors
 * are used. SetInfoValue and ChangeInfoValue clamp the new value, store it once it has risen by
 * the item's write step, then call the listeners of that type. Two such listeners feed the
 * received totals; they are added at each scene load because unloading empties the lists. Changes
 * below the write step stay in memory until a pause, a scene unload or quitting stores every
 * counter.
 */
#include "game/characters/player/PlayerInfoManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/Singleton.h"
#include "game/characters/player/PlayerManager.h"
#include "game/foundation/profile/BaseProfile.h"
#include "game/foundation/profile/EnumNames.h"
#include "game/ui/UIGame.h"
#include "game/weapons/WeaponController.h"

namespace Game::Character {

namespace {

using Registry = Engine::SceneSingleton<PlayerInfoManager, Engine::SingletonKind::Persistent>;

// InitInfoDictionary, SaveAllInfoValues and ClearPlayerInfo walk this list. A type left out would
// get no entry in InfoItems, and reading it would throw from at().
constexpr PlayerInfoType kAllTypes[] = {
    PlayerInfoType::Money,           PlayerInfoType::Gems,
    PlayerInfoType::Experience,      PlayerInfoType::LvL,
    PlayerInfoType::VipLvL,          PlayerInfoType::UpgradePoints,
    PlayerInfoType::AllReceivedGems, PlayerInfoType::TotalReceivedMoney,
    PlayerInfoType::TotalSpentMoney, PlayerInfoType::TotalTimeInGame,
};

// Callers add or subtract in 64 bits and narrow here, because the difference of two ints can
// itself lie outside the int range.
int Saturate(std::int64_t value) {
  return static_cast<int>(
      std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Truncates toward zero; values beyond the int range stop at its ends.
int TruncateToInt(float value) {
  // Converting NaN or an out-of-range float to int is undefined behaviour, so these cases are
  // settled before the cast. The upper bound is 2^31 because a float cannot hold 2147483647
  // exactly.
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (value < -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// Loading and unloading use the same test, so listeners added for a scene are matched by a
// clearing when it goes.
bool IsSceneWithCounters(const Engine::Scene& scene) { return scene.Name() == "Game" || scene.Name() == "Menu"; }

}  // namespace

// ---- InfoItem

PlayerInfoManager::InfoItem::InfoItem(const InfoItem& other)
    : minValue(other.minValue),
      maxValue(other.maxValue),
      vipMultipler(other.vipMultipler),
      changeToSave(other.changeToSave),
      currentValue(other.currentValue),
      lastSavedValue(other.currentValue) {}

// Like the copy constructor, takes the copied value as already written and carries over no pending
// change, so the write step counts from the value received.
PlayerInfoManager::InfoItem& PlayerInfoManager::InfoItem::operator=(const InfoItem& other) {
  if (this == &other) return *this;
  minValue = other.minValue;
  maxValue = other.maxValue;
  vipMultipler = other.vipMultipler;
  changeToSave = other.changeToSave;
  currentValue = other.currentValue;
  lastSavedValue = other.currentValue;
  lastValueChange = 0;
  return *this;
}

PlayerInfoManager::InfoItem::InfoItem(int startValue, int minValue_, int maxValue_, float vipMultipler_,
                                      int changeToSave_)
    : minValue(minValue_),
      maxValue(maxValue_),
      vipMultipler(vipMultipler_),
      changeToSave(changeToSave_),
      currentValue(startValue),
      lastSavedValue(startValue) {}

// The difference is signed and taken in 64 bits. With a step of 1000 and 5000 last written, 6000
// is due and 5999 is not; a drop gives a negative difference and waits for SaveAllInfoValues.
bool PlayerInfoManager::InfoItem::AvaibleToSave() const {
  return static_cast<std::int64_t>(currentValue) - lastSavedValue >= changeToSave;
}

// The VIP bonus is a percentage per level: 500 with a multiplier of 10 at level 3 becomes 500 + 10
// * 3 * 500 / 100 = 650.
void PlayerInfoManager::InfoItem::ChangeCurrentValue(int amount, bool useVipMultipler, int vipLevel) {
  if (useVipMultipler) {
    const float a = static_cast<float>(amount);
    amount = TruncateToInt(a + vipMultipler * static_cast<float>(vipLevel) * a / 100.0f);
  }
  // Records the requested change before clamping; the listeners that keep the received totals read
  // it.
  lastValueChange = amount;
  const std::int64_t sum = static_cast<std::int64_t>(currentValue) + amount;
  // The inner max keeps the bounds in order, which std::clamp requires, even if an item is given a
  // maximum below its minimum.
  currentValue = static_cast<int>(std::clamp<std::int64_t>(sum, minValue, std::max(minValue, maxValue)));
}

// ---- statics

const std::map<PlayerInfoType, PlayerInfoManager::InfoItem>& PlayerInfoManager::ItemDefaultValues() {
  // The arguments are start value, minimum, maximum, VIP percentage per level and write step. The
  // level starts at its minimum of 1, and only the spent total may go below zero.
  static const std::map<PlayerInfoType, InfoItem> items{
      {PlayerInfoType::Money, InfoItem(0, 0, 2147000000, 10, 1000)},
      {PlayerInfoType::Gems, InfoItem(0, 0, 1000000, 1, 1)},
      {PlayerInfoType::Experience, InfoItem(0, 0, 1000000, 20, 1000)},
      {PlayerInfoType::LvL, InfoItem(1, 1, 50, 1, 1)},
      {PlayerInfoType::VipLvL, InfoItem(0, 0, 10, 1, 1)},
      {PlayerInfoType::UpgradePoints, InfoItem(0, 0, 1000000, 1, 1)},
      {PlayerInfoType::AllReceivedGems, InfoItem(0, 0, 1000000, 1, 1)},
      {PlayerInfoType::TotalReceivedMoney, InfoItem(0, 0, 1000000, 1, 1)},
      {PlayerInfoType::TotalSpentMoney, InfoItem(0, -1000000, 1000000, 0, 1000)},
      {PlayerInfoType::TotalTimeInGame, InfoItem(0, 0, 1000000, 1, 1)},
  };
  return items;
}

const std::vector<PlayerInfoType>& PlayerInfoManager::NotClearedInfo() {
  static const std::vector<PlayerInfoType> kept{PlayerInfoType::AllReceivedGems, PlayerInfoType::TotalReceivedMoney,
                                                PlayerInfoType::TotalSpentMoney, PlayerInfoType::TotalTimeInGame};
  return kept;
}

PlayerInfoManager* PlayerInfoManager::Instance() { return Registry::Find(); }

PlayerInfoManager& PlayerInfoManager::Require() { return Registry::Require("PlayerInfoManager is not initialized"); }

// The stored key is built from the member's name, so a changed name would no longer find values
// stored under the old one.
std::string PlayerInfoManager::KeyOf(PlayerInfoType type) { return GlobalComponent::MemberName(type) + "PlayerInfo"; }

// These static accessors work on the registered manager. The setters take an absolute value
// without VIP bonus and pass through SetInfoValue, so they clamp, may store and call listeners.
int PlayerInfoManager::Money() { return Require().GetInfoValue(PlayerInfoType::Money); }
void PlayerInfoManager::SetMoney(int value) { Require().SetInfoValue(PlayerInfoType::Money, value); }
int PlayerInfoManager::Gems() { return Require().GetInfoValue(PlayerInfoType::Gems); }
void PlayerInfoManager::SetGems(int value) { Require().SetInfoValue(PlayerInfoType::Gems, value); }
int PlayerInfoManager::Experience() { return Require().GetInfoValue(PlayerInfoType::Experience); }
void PlayerInfoManager::SetExperience(int value) { Require().SetInfoValue(PlayerInfoType::Experience, value); }
int PlayerInfoManager::Level() { return Require().GetInfoValue(PlayerInfoType::LvL); }
void PlayerInfoManager::SetLevel(int value) { Require().SetInfoValue(PlayerInfoType::LvL, value); }
int PlayerInfoManager::VipLevel() { return Require().GetInfoValue(PlayerInfoType::VipLvL); }
void PlayerInfoManager::SetVipLevel(int value) { Require().SetInfoValue(PlayerInfoType::VipLvL, value); }
int PlayerInfoManager::UpgradePoints() { return Require().GetInfoValue(PlayerInfoType::UpgradePoints); }
void PlayerInfoManager::SetUpgradePoints(int value) { Require().SetInfoValue(PlayerInfoType::UpgradePoints, value); }
int PlayerInfoManager::AllRecievedGems() { return Require().GetInfoValue(PlayerInfoType::AllReceivedGems); }
void PlayerInfoManager::SetAllRecievedGems(int value) {
  Require().SetInfoValue(PlayerInfoType::AllReceivedGems, value);
}
int PlayerInfoManager::TotalReceivedMoney() { return Require().GetInfoValue(PlayerInfoType::TotalReceivedMoney); }
void PlayerInfoManager::SetTotalReceivedMoney(int value) {
  Require().SetInfoValue(PlayerInfoType::TotalReceivedMoney, value);
}
int PlayerInfoManager::TotalSpentMoney() { return Require().GetInfoValue(PlayerInfoType::TotalSpentMoney); }
void PlayerInfoManager::SetTotalSpentMoney(int value) {
  Require().SetInfoValue(PlayerInfoType::TotalSpentMoney, value);
}
int PlayerInfoManager::TotalTimeInGame() { return Require().GetInfoValue(PlayerInfoType::TotalTimeInGame); }
void PlayerInfoManager::SetTotalTimeInGame(int value) {
  Require().SetInfoValue(PlayerInfoType::TotalTimeInGame, value);
}

void PlayerInfoManager::AddSpendMoney(int money) {
  SetTotalSpentMoney(Saturate(static_cast<std::int64_t>(TotalSpentMoney()) + money));
}

// Resets progress but keeps the totals in NotClearedInfo. It also works on the stored values alone
// when no manager exists.
void PlayerInfoManager::ClearPlayerInfo() {
  PlayerInfoManager* manager = Instance();
  // The kept totals may have grown past their last write; the reload below must not lose that.
  if (manager) {
    for (PlayerInfoType type : NotClearedInfo()) BaseProfile::StoreValue(manager->GetInfoValue(type), KeyOf(type));
  }
  const auto& kept = NotClearedInfo();
  for (PlayerInfoType type : kAllTypes) {
    if (std::find(kept.begin(), kept.end(), type) == kept.end()) BaseProfile::ClearValue(KeyOf(type));
  }
  // Gems restart at the number ever received, so spent gems come back: with 120 received and 20
  // left, the player starts again with 120.
  const int receivedGems = BaseProfile::ResolveValue(KeyOf(PlayerInfoType::AllReceivedGems), 0);
  BaseProfile::StoreValue(receivedGems, KeyOf(PlayerInfoType::Gems));
  // Must come after the stores and clears above, since it rebuilds the items from the profile. It
  // calls no listeners.
  if (manager) manager->InitInfoDictionary();
}

// ---- counters

int PlayerInfoManager::GetInfoValue(PlayerInfoType type) const { return InfoItems.at(type).Value(); }

// Goes through a difference so that the last change is recorded for listeners: setting 500 over
// 300 records 200. Setting the same value records 0 and still calls them.
void PlayerInfoManager::SetInfoValue(PlayerInfoType type, int value) {
  InfoItem& item = InfoItems.at(type);
  item.ChangeCurrentValue(Saturate(static_cast<std::int64_t>(value) - item.Value()), false, 0);
  CallChangeEvents(type);
}

void PlayerInfoManager::ChangeInfoValue(PlayerInfoType type, int amount, bool useVipMultipler) {
  const int vipLevel = GetInfoValue(PlayerInfoType::VipLvL);
  InfoItems.at(type).ChangeCurrentValue(amount, useVipMultipler, vipLevel);
  CallChangeEvents(type);
}

int PlayerInfoManager::GetMaxValue(PlayerInfoType type) const { return InfoItems.at(type).GetMaxValue(); }

// The total bonus in percent at the current VIP level: a multiplier of 20 at level 3 gives 60.
float PlayerInfoManager::GetVipMult(PlayerInfoType type) const {
  return InfoItems.at(type).GetVipMult() * static_cast<float>(GetInfoValue(PlayerInfoType::VipLvL));
}

void PlayerInfoManager::AddOnValueChangedEvent(PlayerInfoType type, OnInfoValueChanged listener) {
  infoEvents[type].push_back(std::move(listener));
}

void PlayerInfoManager::SaveAllInfoValues() {
  // An instance that Awake turned away has no items and must not write over the registered one's
  // values.
  if (Instance() != this) return;
  for (PlayerInfoType type : kAllTypes) BaseProfile::StoreValue(GetInfoValue(type), KeyOf(type));
}

void PlayerInfoManager::InitInfoDictionary() {
  const auto& templates = ItemDefaultValues();
  for (PlayerInfoType type : kAllTypes) {
    auto found = templates.find(type);
    // One branch is a temporary, so the result is a copy whose life this reference extends to the
    // end of the pass.
    const InfoItem& start = found != templates.end() ? found->second : InfoItem();
    InfoItem& item = InfoItems.insert_or_assign(type, InfoItem(start)).first->second;
    // A key with nothing stored falls back to the start value. Because that start also counts as
    // last written, loading 5000 money makes the next small gain due for storing at once: 5001 - 0
    // is above 1000.
    const int stored = BaseProfile::ResolveValue(KeyOf(type), start.Value());
    // Clamps what was stored into the range; the start value still counts as the one written.
    item.ChangeCurrentValue(Saturate(static_cast<std::int64_t>(stored) - start.Value()), false, 0);
  }
}

// Stores first, then notifies. The value is read once, so every listener gets the same number even
// if an earlier one changes the counter again.
void PlayerInfoManager::CallChangeEvents(PlayerInfoType type) {
  SaveItemInfoValue(type);
  auto listeners = infoEvents.find(type);
  if (listeners == infoEvents.end()) return;
  const int value = GetInfoValue(type);
  // A listener may register another and make the vector reallocate, so the loop uses an index,
  // rereads the size and calls a copy. Listeners added meanwhile are called too, and empty ones
  // are skipped.
  for (std::size_t i = 0; i < listeners->second.size(); ++i) {
    if (OnInfoValueChanged listener = listeners->second[i]) listener(value);
  }
}

void PlayerInfoManager::SaveItemInfoValue(PlayerInfoType type) {
  InfoItem& item = InfoItems.at(type);
  if (!item.AvaibleToSave()) return;
  BaseProfile::StoreValue(item.Value(), KeyOf(type));
  item.OnValueSave();
}

// ---- lifecycle

void PlayerInfoManager::Awake() {
  // A second instance stops here, without subscriptions and with no items loaded.
  if (!Registry::Register(this)) return;
  Engine::SceneManager::SceneLoaded().Add([this](Engine::Scene& scene, Engine::LoadSceneMode) { OnSceneLoaded(scene); },
                                          this);
  Engine::SceneManager::SceneUnloaded().Add([this](Engine::Scene& scene) { OnSceneUnloaded(scene); }, this);
  InitInfoDictionary();
}

// The scene callbacks hold a raw this, so they must be removed before the object goes. The world
// may already be gone, hence the null check.
void PlayerInfoManager::OnDestroy() {
  if (Engine::World* world = Engine::World::Current()) {
    world->sceneLoaded.RemoveAll(this);
    world->sceneUnloaded.RemoveAll(this);
  }
  Registry::Unregister(this);
}

void PlayerInfoManager::OnSceneLoaded(Engine::Scene& scene) {
  if (!IsSceneWithCounters(scene)) return;
  // The running totals count the requested gains, also those that the maximum cuts off.
  AddOnValueChangedEvent(PlayerInfoType::Gems, [this](int) {
    const int change = InfoItems.at(PlayerInfoType::Gems).GetLastValueChange();
    // Spending gives a negative change and is left out of the total. The nested SetInfoValue
    // changes another type, so this listener does not call itself again.
    if (change >= 1) {
      SetInfoValue(PlayerInfoType::AllReceivedGems,
                   Saturate(static_cast<std::int64_t>(GetInfoValue(PlayerInfoType::AllReceivedGems)) + change));
    }
  });
  AddOnValueChangedEvent(PlayerInfoType::Money, [this](int) {
    const int change = InfoItems.at(PlayerInfoType::Money).GetLastValueChange();
    if (change >= 0) {
      SetInfoValue(PlayerInfoType::TotalReceivedMoney,
                   Saturate(static_cast<std::int64_t>(GetInfoValue(PlayerInfoType::TotalReceivedMoney)) + change));
    }
  });
  if (scene.Name() == "Game") {
    if (UI::UIGame* ui = UI::UIGame::Instance()) {
      // The panel's handler holds a Ref instead of using the raw pointer, so it finds null and
      // does nothing once the manager is gone.
      Engine::Ref<PlayerInfoManager> self;
      self = this;
      ui->OnPausePanelOpen.Add(
          [self] {
            if (PlayerInfoManager* manager = self.Get()) manager->SaveAllInfoValues();
          },
          this);
    }
  }
}

// Without the clearing, the total listeners would pile up: after a second scene load, a gain of 5
// gems would add 10 to the received total.
void PlayerInfoManager::OnSceneUnloaded(Engine::Scene& scene) {
  if (!IsSceneWithCounters(scene)) return;
  // The next scene's counter displays register again when they wake.
  for (auto& [type, listeners] : infoEvents) listeners.clear();
  SaveAllInfoValues();
}

// Gains below the write step exist only in memory until this point.
void PlayerInfoManager::OnApplicationPause(bool paused) {
  if (paused) SaveAllInfoValues();
}

// The counters are stored first, so they are already written when the weapon controller is shut
// down.
void PlayerInfoManager::OnApplicationQuit() {
  SaveAllInfoValues();
  if (const PlayerManager* players = PlayerManager::Instance())
    if (Weapons::WeaponController* wc = players->DefaultWeaponController()) wc->Deinitialization();
}

}  // namespace Game::Character
