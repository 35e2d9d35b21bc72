#pragma once
// Stand-in until trains land: its presence marks a train car.
#include "engine/core/Component.h"

namespace Game::Vehicle {

class TrainSpecific : public Engine::Component {};

}  // namespace Game::Vehicle
