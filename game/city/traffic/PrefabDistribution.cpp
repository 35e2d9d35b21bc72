/*
 * Draws templates at random by weight and finds what a draw starts from: the closest marker for a
 * place, or the table entry of a car template. GetVehicleDriver passes its entry's table to
 * GetRandomPrefab and falls back to a default figure.
 */
#include "game/city/traffic/PrefabDistribution.h"

#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/foundation/managers/GameManager.h"
#include "game/vehicles/DrivableVehicle.h"
#include "game/vehicles/standins/VehicleStandIns.h"

namespace Game::Traffic {

Engine::GameObject* PrefabDistribution::GetRandomPrefab() const {
  if (Chances.empty()) return nullptr;
  float total = 0;
  for (const Chance& c : Chances) total += c.Percent;
  const float r = Engine::Random::Shared().Range(0.0f, total);
  float sum = 0;
  for (const Chance& c : Chances) {
    // With shares 20, 30 and 50, a draw of 35 fails 35 < 20, then passes 35 < 50 and gives the
    // second. A share of 0 adds no room, so this test skips it.
    if (r < sum + c.Percent) return c.Prefab.Get();
    sum += c.Percent;
  }
  return Chances.back().Prefab.Get();
}

CivilianWeightObject* CivilianWeightObject::Nearest(const std::vector<Engine::Ref<CivilianWeightObject>>& markers,
                                                    Engine::Vector3 position) {
  CivilianWeightObject* best = nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (const auto& ref : markers) {
    CivilianWeightObject* marker = ref.Get();
    if (!marker) continue;
    const float d = Engine::Vector3::Distance(marker->transform()->Position(), position);
    // The test for no best yet accepts the first live marker even when its distance is not below
    // infinity.
    if (!best || d < bestDistance) best = marker, bestDistance = d;
  }
  return best;
}

Vehicle::DummyDriver* VehicleDriversWeight::GetVehicleDriver(const Vehicle::DrivableVehicle* vehicle) const {
  for (const VehicleDistribution& entry : VehicleDistributions) {
    if (entry.Vehicle.Get() != vehicle) continue;
    if (Engine::GameObject* drawn = entry.Distribution.GetRandomPrefab())
      if (auto* driver = drawn->GetComponent<Vehicle::DummyDriver>()) return driver;
    // Later entries for the same template are not tried.
    break;
  }
  if (Managers::GameManager::ShowDebugs)
    Engine::Log::Info("Driver for '{0}' not find", vehicle ? vehicle->gameObject()->Name() : std::string("?"));
  return DefaultDriver.Get();
}

}  // namespace Game::Traffic
