#pragma once
// Props of the demo city that play plain clips: a beacon over the street that bobs, turns its lamp
// and blinks.
#include "engine/core/math/Vector.h"

namespace Content {

void BuildAnimatedProps(Engine::Vector3 at);

}  // namespace Content
