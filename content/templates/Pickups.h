#pragma once
// Marker pickups that a dead character drops: a small shape with what it gives, until the pickups
// with their effects land.
#include "engine/core/Forward.h"

namespace Content {

void RegisterPickupTemplates(Engine::World& world);
// Points the pickup manager of the current world at the marker templates.
void ConfigurePickUps();

}  // namespace Content
