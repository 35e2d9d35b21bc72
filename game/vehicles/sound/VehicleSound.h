#pragma once
// A vehicle's own engine loops (one per gear) and gear-shift clip; a car interior may bring its own.
#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace Engine {
class AudioClip;
}

namespace Game::Vehicle {

class VehicleSound : public Engine::Component {
 public:
  std::shared_ptr<Engine::AudioClip> GearShiftSound;
  std::vector<std::shared_ptr<Engine::AudioClip>> EngineSounds;
};

}  // namespace Game::Vehicle
