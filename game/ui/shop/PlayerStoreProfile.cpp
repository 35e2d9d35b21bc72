#include "game/ui/shop/PlayerStoreProfile.h"

#include "game/foundation/profile/BaseProfile.h"

namespace Game::Shop {

void PlayerStoreProfile::ClearLoadout() { BaseProfile::ClearValue(loadoutSavingKey); }

bool PlayerStoreProfile::GetOldWeapon(std::string_view name) { return BaseProfile::ResolveValue(name, false); }

}  // namespace Game::Shop
