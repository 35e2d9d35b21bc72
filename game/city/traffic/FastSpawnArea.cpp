#include "game/city/traffic/FastSpawnArea.h"

#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"

namespace Game::Traffic {

namespace {
// One per world, so a new game (or a test) starts with the player never seen in an area.
struct LastContact {
  std::uint64_t world = 0;
  float time = 0;
};
LastContact lastTimeTriggerStay;

float LastContactTime() {
  const Engine::World* w = Engine::World::Current();
  return w && w->Id() == lastTimeTriggerStay.world ? lastTimeTriggerStay.time : 0;
}
}  // namespace

bool FastSpawnArea::PlayerInArea() {
  const float last = LastContactTime();
  return last != 0 && Engine::Time::GameTime() - last < dt;
}

void FastSpawnArea::OnTriggerStay(Engine::Collider& other) {
  if (DebugLog) Engine::Log::Info("{0}", other.gameObject()->Name());
  if (!other.gameObject()->CompareTag("Player")) return;
  if (DebugLog) Engine::Log::Info("Игрок в зоне.");
  const Engine::World* w = Engine::World::Current();
  lastTimeTriggerStay = {w ? w->Id() : 0, Engine::Time::GameTime()};
}

}  // namespace Game::Traffic
