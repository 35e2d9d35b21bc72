#include <gtest/gtest.h>

#include "tests/game/vehicles/VehicleTestSupport.h"

using namespace Game::Vehicle;
using namespace Game::Vehicle::Testing;
