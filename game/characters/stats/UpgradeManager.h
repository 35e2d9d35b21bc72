#pragma once
// Spending upgrade points: one point raises one stat by one level, behind a player-level gate.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/characters/stats/StatsList.h"

namespace Engine {
class GameObject;
class Image;
class Slider;
}  // namespace Engine

namespace Game::Character::Stats {

enum class PanelsList {
  none = -1,
  MeleeWeapon = 0,
  RangeWeapon = 1,
  Fly = 2,
  Personage = 3,
  Car = 4,
  Defence = 5,
  Special = 6
};

// One tab of the upgrade panel.
class UpgradePanel {
 public:
  std::string name;
  PanelsList type = PanelsList::none;
  Engine::Ref<Engine::GameObject> OnState;
  Engine::Ref<Engine::GameObject> OffState;
};

// The upgrade button of one stat; its own behaviour comes with the upgrade panel.
class UpgradeElement : public Engine::Component {
 public:
  PanelsList panel = PanelsList::none;
  StatsList stat = StatsList::none;
  Engine::Ref<Engine::Image> ButtonImage;
  // From 0 to 5: the stat's level.
  Engine::Ref<Engine::Slider> progressBar;
};

class UpgradeManager : public Engine::Component {
 public:
  std::vector<UpgradePanel> Panels;
  // The player level needed to raise a stat from level i.
  std::vector<int> LevelPerStatLevel;

  // The registered manager, else the first one in the scene, else null.
  static UpgradeManager* Instance();

  void Upgrade(UpgradeElement& element);
  void UpgradeStat(UpgradeElement& element) { Upgrade(element); }
  bool EnoughLevelForStatUping(const UpgradeElement& element) const;

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Game::Character::Stats
