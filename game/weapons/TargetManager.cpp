#include "game/weapons/TargetManager.h"

#include "engine/core/Singleton.h"
#include "engine/core/World.h"
#include "game/foundation/profile/BaseProfile.h"

namespace Game::Weapons {

namespace {
using Registry = Engine::SceneSingleton<TargetManager>;
constexpr const char* kAutoAimKey = "AutoAim";
}  // namespace

TargetManager* TargetManager::instance() { return Registry::Find(); }

bool TargetManager::UseAutoAim() { return BaseProfile::ResolveValue<bool>(kAutoAimKey, false); }
void TargetManager::SetUseAutoAim(bool on) { BaseProfile::StoreValue(on, kAutoAimKey); }

void TargetManager::Awake() { Registry::Register(this); }
void TargetManager::OnDestroy() { Registry::Unregister(this); }

}  // namespace Game::Weapons
