// What the characters subsystem clears when the stored progress is wiped (see ProgressWipe.h).
#include "game/characters/factions/FactionsManager.h"
#include "game/characters/player/PlayerInfoManager.h"
#include "game/characters/stats/StatsList.h"
#include "game/foundation/profile/BaseProfile.h"
#include "game/foundation/profile/EnumNames.h"
#include "game/foundation/profile/ProgressWipe.h"

namespace {

// Initialising this constant does the registering, during static initialisation; its value is not
// read here. The lambdas only describe the clearing, which happens when they are called.
[[maybe_unused]] const bool registered = ProgressWipe::Register({
    {10, "stat levels",
     [] {
       // The names come from StatsList's members, so no separate list is kept here.
       for (const std::string& name : Game::GlobalComponent::MemberNames<Game::Character::Stats::StatsList>())
         BaseProfile::ClearValue(name);
     }},
    {80, "faction relations", [] { Game::Character::FactionsManager::ClearPlayerRelations(); }},
    {90, "player counters", [] { Game::Character::PlayerInfoManager::ClearPlayerInfo(); }},
});

}  // namespace
