/*
 * Records each requested tracer as plain values, so an entry stays valid after its muzzle is gone;
 * a null muzzle is recorded at the origin.
 */
#include "game/weapons/WeaponManager.h"

#include "engine/core/Singleton.h"
#include "engine/core/Transform.h"

namespace Game::Weapons {

namespace {
using Registry = Engine::SceneSingleton<WeaponManager>;
}

WeaponManager* WeaponManager::Instance() { return Registry::Find(); }

void WeaponManager::Awake() { Registry::Register(this); }
void WeaponManager::OnDestroy() { Registry::Unregister(this); }

void WeaponManager::StartTraceSfx(Engine::Transform* muzzle, Engine::GameObject*, Engine::Vector3 direction,
                                  float length) {
  // Makes room before adding: with 64 kept, the next one pushes out the oldest.
  if (traces.size() == kKeptTraces) traces.erase(traces.begin());
  traces.push_back({muzzle ? muzzle->Position() : Engine::Vector3::Zero(), direction, length});
}

}  // namespace Game::Weapons
