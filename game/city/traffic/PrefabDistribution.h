#pragma once
// Weighted tables of templates: which pedestrians walk near a marker (CivilianWeightObject) and
// which driver figure sits in a car (VehicleDriversWeight).
//
// Stand-in for the pedestrian mixes by sector: a pedestrian is drawn from the mix of the marker
// nearest to its spawn point; the blended mix of every sector, worked out once at start, replaces it.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/math/Vector.h"

namespace Game::Vehicle {
class DrivableVehicle;
class DummyDriver;
}  // namespace Game::Vehicle

namespace Game::Traffic {

class PrefabDistribution {
 public:
  struct Chance {
    Engine::Ref<Engine::GameObject> Prefab;
    float Percent = 0;
  };

  std::vector<Chance> Chances;

  // A template drawn by the percentages: uniformly from 0 to their sum, the first whose share
  // holds the draw; the last when rounding leaves the draw past every share; null when empty.
  Engine::GameObject* GetRandomPrefab() const;
};

// A marker in the city with the mix of pedestrians around it; each template carries a BaseNPC.
class CivilianWeightObject : public Engine::Component {
 public:
  PrefabDistribution Distribution;

  // The marker of `markers` nearest to `position`, the first of equally near ones; null when none.
  static CivilianWeightObject* Nearest(const std::vector<Engine::Ref<CivilianWeightObject>>& markers,
                                       Engine::Vector3 position);
};

// The driver figures of car templates.
class VehicleDriversWeight : public Engine::Component {
 public:
  struct VehicleDistribution {
    Engine::Ref<Vehicle::DrivableVehicle> Vehicle;
    PrefabDistribution Distribution;
  };

  Engine::Ref<Vehicle::DummyDriver> DefaultDriver;
  std::vector<VehicleDistribution> VehicleDistributions;

  // The figure drawn from the first entry of the car template; DefaultDriver when the template
  // has no entry or the drawn template carries no DummyDriver.
  Vehicle::DummyDriver* GetVehicleDriver(const Vehicle::DrivableVehicle* vehicle) const;
};

}  // namespace Game::Traffic
