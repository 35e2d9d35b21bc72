// What the missions subsystem clears when the stored progress is wiped (see ProgressWipe.h).
#include "game/foundation/profile/BaseProfile.h"
#include "game/foundation/profile/EnumNames.h"
#include "game/foundation/profile/ProfileKeys.h"
#include "game/foundation/profile/ProgressWipe.h"
#include "game/missions/events/QwestProfileList.h"
#include "game/missions/training/TrainingManager.h"

namespace {

// Initialising this constant is what performs the registration. Its value is not read afterwards,
// hence maybe_unused.
[[maybe_unused]] const bool registered = ProgressWipe::Register({
    {30, "quest records",
     [] {
       // The enum's member names serve as the profile keys, so this clears QwestStatus and
       // QwestArrow. Renaming a member would leave values stored under the old name behind.
       for (const std::string& name : Game::GlobalComponent::MemberNames<Game::GlobalComponent::QwestProfileList>())
         BaseProfile::ClearValue(name);
     }},
    {40, "skip-hints flag", [] { BaseProfile::ClearValue(ProfileKeys::SkipTraining); }},
    {50, "completed hints", [] { Game::GlobalComponent::Training::TrainingManager::ClearCompletedTrainingsInfo(); }},
});

}  // namespace
