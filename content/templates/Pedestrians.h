#pragma once
// The city's pedestrians: two civilians drawn as the humanoid mannequin in the pedestrians'
// colours (the second in another shirt), each a BaseNPC whose quiet controller walks the
// sidewalk graph.
#include <array>
#include <string_view>
#include <vector>

#include "engine/core/Forward.h"

namespace Content {

inline constexpr std::array<const char*, 2> kPedestrianTemplates = {"PedestrianA", "PedestrianB"};
inline constexpr const char* kPedestrianControllerTemplate = "PedestrianController";

void RegisterPedestrianTemplates(Engine::World& world);

// The pedestrian templates of a faction named as the city file names it ("Civilian"); none for a
// faction without pedestrians of its own yet, or before the templates are registered.
std::vector<Engine::GameObject*> PedestrianTemplatesOf(std::string_view faction);

}  // namespace Content
