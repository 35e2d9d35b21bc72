// What the menus, HUD and shop clear when the stored progress is wiped (see ProgressWipe.h).
#include "game/foundation/profile/BaseProfile.h"
#include "game/foundation/profile/EnumNames.h"
#include "game/foundation/profile/ProgressWipe.h"
#include "game/ui/shop/PlayerStoreProfile.h"
#include "game/ui/shop/ShopManager.h"
#include "game/ui/shop/WeaponNameList.h"

namespace {

[[maybe_unused]] const bool registered = ProgressWipe::Register({
    {20, "old weapon flags",
     [] {
       for (const std::string& name : Game::GlobalComponent::MemberNames<Game::Shop::WeaponNameList>())
         BaseProfile::ClearValue(name);
     }},
    {60, "bought items", [] { Game::Shop::ShopManager::ClearBI(false); }},
    {70, "loadout", [] { Game::Shop::PlayerStoreProfile::ClearLoadout(); }},
});

}  // namespace
