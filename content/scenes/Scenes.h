#pragma once
// The game's scenes and templates, registered into a world before its first frame.
#include "engine/core/Forward.h"

namespace Content {

inline constexpr const char* kSplashScene = "Splash";

void RegisterScenes(Engine::World& world);
// Everything the game needs in a fresh world: scenes, templates and project settings.
void Install(Engine::World& world);

}  // namespace Content
