#pragma once
// The demo city's car: the body template, its pooled driving controller, its interior and its
// scratch sparks. Every tuning value of the car is in Car.cpp's table.
#include <functional>

#include "engine/core/Forward.h"
#include "game/foundation/pool/IInitable.h"

namespace Game::Vehicle {
class DrivableVehicle;
}

namespace Content {

inline constexpr const char* kCarTemplate = "Car";
inline constexpr const char* kCarControllerTemplate = "CarController";
inline constexpr const char* kCarInteriorTemplate = "CarInterior";
inline constexpr const char* kCarSparksTemplate = "CarScratchSparks";

// Plays the sparks each time they are lent.
class ScratchSparks : public Engine::Component, public Game::GlobalComponent::IInitable {
 public:
  void Init() override;
  void DeInit() override {}
};

void RegisterCarTemplates(Engine::World& world);

// The car template's parts and points on the body kind that addBody puts on the root: the car's
// own, or another kind built on the car (tests).
Engine::GameObject* BuildCarWithBody(
    const std::function<Game::Vehicle::DrivableVehicle*(Engine::GameObject*)>& addBody);

}  // namespace Content
