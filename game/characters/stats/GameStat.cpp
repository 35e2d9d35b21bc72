/*
 * Passes a GameStat's waking and destruction on to a persistent singleton registry, and answers
 * instance() with whatever that registry finds.
 */
#include "game/characters/stats/GameStat.h"

#include "engine/core/Singleton.h"

namespace Game::Character::Stats {

namespace {
using Registry = Engine::SceneSingleton<GameStat, Engine::SingletonKind::Persistent>;
}

GameStat* GameStat::instance() { return Registry::Find(); }

void GameStat::Awake() { Registry::Register(this); }
void GameStat::OnDestroy() { Registry::Unregister(this); }

}  // namespace Game::Character::Stats
