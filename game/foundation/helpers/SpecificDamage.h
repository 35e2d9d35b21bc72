#pragma once
// A marker component with no state or behaviour of its own.
#include "engine/core/Component.h"

namespace Game::GlobalComponent {

class SpecificDamage : public Engine::Component {};

}  // namespace Game::GlobalComponent
