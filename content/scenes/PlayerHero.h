#pragma once
// The player template the game scene's hero is made from, the demo's player props (a ledge that
// hurts), and the monitor that logs the player's move state, health and stamina.
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "game/characters/player/PlayerMoveStates.h"

namespace Game::Character {
class Player;
}

namespace Content {

// Builds the player object: body, capsule, movement controller on the hero's animator controller,
// sensors, a navigation agent, stats and the player, set up once its first frame starts.
Engine::GameObject* BuildPlayerHero(const std::string& name, Engine::Vector3 position, Engine::Quaternion rotation);

// A ledge beside the start with a ramp up to it (jumping off its far side lands hard enough to
// hurt), and the rope's tower, glass pane and crates. Returns the crates.
std::vector<Engine::Ref<Engine::Transform>> BuildPlayerDemoProps(Engine::Vector3 heroStart);

// Logs the player's move state when it changes, its health and stamina when they move by a whole
// step, and the rope's stage when it changes with the nearest crate's distance.
class PlayerMonitor : public Engine::Component {
 public:
  Engine::Ref<Game::Character::Player> player;
  // The loose crates whose nearest distance the rope lines report.
  std::vector<Engine::Ref<Engine::Transform>> crates;
  float healthStep = 1;
  float staminaStep = 5;

  void FixedUpdate() override;

 private:
  bool logged_ = false;
  Game::Character::PlayerMoveState state_ = Game::Character::PlayerMoveState::Default;
  float health_ = 0, stamina_ = 0;
  bool swimming_ = false, dead_ = false;
  int ropeStage_ = -1;

  void LogRopeStage();
};

}  // namespace Content
