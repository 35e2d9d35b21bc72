/*
 * Moves the shared loadout between memory and the profile store, under one key. Loading falls back
 * to a default record when the stored value is absent, null or unreadable, so callers get a usable
 * loadout in those cases.
 */
#include "game/ui/shop/PlayerStoreProfile.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "game/foundation/profile/BaseProfile.h"

namespace Game::Shop {

namespace {
using Registry = Engine::SceneSingleton<PlayerStoreProfile>;
}

PlayerStoreProfile& PlayerStoreProfile::Instance() {
  return Registry::Require("PlayerStoreProfile is not initialized");
}

void PlayerStoreProfile::LoadLoadout() {
  // Filled only after a successful read, so a throw midway leaves it empty and leads to the
  // default.
  std::optional<Loadout> stored;
  try {
    if (BaseProfile::HasKey(loadoutSavingKey)) {
      auto loaded = BaseProfile::ResolveValueWitoutDefault<std::shared_ptr<Loadout>>(loadoutSavingKey);
      if (loaded) stored = *loaded;
    }
  } catch (const std::exception&) {
    // A value that is not a loadout is as good as none.
  }
  if (stored) {
    CurrentLoadout = *stored;
    return;
  }
  Engine::Log::Warning("Cant find saved loadout. Creating new one.");
  // Replaces whatever an earlier scene left in the class-wide record.
  CurrentLoadout = Loadout();
}

void PlayerStoreProfile::SaveLoadout() { BaseProfile::StoreValue(CurrentLoadout, loadoutSavingKey); }

// CurrentLoadout in memory stays as it is, so a SaveLoadout before the next load writes it back.
void PlayerStoreProfile::ClearLoadout() { BaseProfile::ClearValue(loadoutSavingKey); }

bool PlayerStoreProfile::GetOldWeapon(std::string_view name) { return BaseProfile::ResolveValue(name, false); }

void PlayerStoreProfile::Awake() { Registry::Register(this); }
void PlayerStoreProfile::OnDestroy() { Registry::Unregister(this); }

}  // namespace Game::Shop
