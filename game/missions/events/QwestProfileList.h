#pragma once
// The stored quest records: each member name is the profile key of one record.
#include "game/foundation/serialization/Serializable.h"

namespace Game::GlobalComponent {

enum class QwestProfileList { QwestStatus = 0, QwestArrow = 1 };

}  // namespace Game::GlobalComponent

SOLVANE_ENUM(Game::GlobalComponent::QwestProfileList, "Game.GlobalComponent.QwestProfileList", QwestStatus, QwestArrow);
