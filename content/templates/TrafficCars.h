#pragma once
// The traffic's cars and drivers: three civilian cars and a police car built on the city's car,
// each in its own paint, the invisible drivers that take them along the lanes or after the player,
// and the driver figures whose status gives a car its faction.
#include <array>

#include "engine/core/Forward.h"

namespace Content {

inline constexpr std::array<const char*, 3> kTrafficCarTemplates = {"TrafficCarRed", "TrafficCarGreen",
                                                                    "TrafficCarSilver"};
inline constexpr const char* kPoliceCarTemplate = "PoliceCar";
inline constexpr const char* kTrafficDriverTemplate = "TrafficDriver";
inline constexpr const char* kPoliceAutopilotTemplate = "PoliceAutopilot";
inline constexpr const char* kCivilianDriverTemplate = "CivilianDriverFigure";
inline constexpr const char* kPoliceDriverTemplate = "PoliceDriverFigure";

void RegisterTrafficCarTemplates(Engine::World& world);

}  // namespace Content
