/*
 * Assembles the traffic objects from prototypes and city markers, then leaves three small
 * components to run each frame. BuildTraffic fills the driver table first, because the traffic
 * manager is handed a pointer to it, and hangs the count monitor and the police key on the
 * manager's own object. The sector grid is created inactive and handed to SectorGridStart, which
 * polls the main camera's distance to the hero and activates the grid once. A null city or hero is
 * tolerated: the markers are skipped, or the grid wakes on the time limit.
 */
#include "content/scenes/TrafficScene.h"

#include "content/settings/ProjectLayers.h"
#include "content/templates/TrafficCars.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/characters/factions/FactionsManager.h"
#include "game/city/traffic/FastSpawnArea.h"
#include "game/city/traffic/PrefabDistribution.h"
#include "game/city/traffic/TrafficManager.h"
#include "game/foundation/sectors/SectorManager.h"
#include "game/vehicles/DrivableVehicle.h"
#include "game/vehicles/standins/Autopilot.h"
#include "game/vehicles/standins/VehicleStandIns.h"

namespace Content {

using namespace Engine;
using Game::Traffic::TrafficManager;
using Game::Vehicle::DrivableVehicle;

namespace {

// The densities the game stores for traffic; the manager starts with them.
constexpr int kMaxCars = 4;
constexpr int kMaxPedestrians = 3;
constexpr float kPoliceStep = -2;
// The camera counts as at the hero within this distance; the grid wakes after this wait at the latest.
constexpr float kArrivedDistance = 30;
constexpr float kLongestWait = 3;

// Null when the template is not registered or its prototype lacks the component, so a bad name
// shows up as a null entry in the manager's lists, not as an error here.
template <class C>
C* PrototypeOf(const char* name) {
  GameObject* go = Templates::Prototype(name);
  return go ? go->GetComponent<C>() : nullptr;
}

// A mix with a single entry, so its weight of 100 has nothing to compete with; an unknown template
// gives an empty mix.
Game::Traffic::PrefabDistribution OneDriver(const char* name) {
  Game::Traffic::PrefabDistribution mix;
  if (GameObject* figure = Templates::Prototype(name)) mix.Chances.push_back({figure, 100});
  return mix;
}

}  // namespace

void TrafficMonitor::Update() {
  const TrafficManager* traffic = TrafficManager::Find();
  if (!traffic) return;
  const Game::Traffic::TrafficCounts n = traffic->Counts();
  // The stored counts start at -1, so the first reading is logged even when it is 0, 0, 0.
  if (n.cars == cars_ && n.pedestrians == pedestrians_ && n.police == police_) return;
  cars_ = n.cars;
  pedestrians_ = n.pedestrians;
  police_ = n.police;
  Log::Info("Traffic: {0} cars, {1} pedestrians, {2} police", n.cars, n.pedestrians, n.police);
}

void PoliceDemoKey::Update() {
  if (!Input::GetKeyDown(key)) return;
  auto* factions = Game::Character::FactionsManager::Find();
  if (!factions) return;
  // Bound by reference, so the step changes the manager's own entry and the log shows the value
  // after it.
  auto& police = factions->FindPlayerRelations(Game::Character::Faction::Police);
  police.ChangeRelationValue(kPoliceStep);
  Log::Info("Police relation {0}", police.RelationValue);
}

void SectorGridStart::LateUpdate() {
  GameObject* target = grid.Get();
  const Transform* follows = viewer.Get();
  const Camera* camera = Camera::Main();
  // A missing camera or viewer counts as not arrived, which leaves the wake-up to the timer.
  const bool arrived =
      camera && follows && Vector3::Distance(camera->transform()->Position(), follows->Position()) < kArrivedDistance;
  waited_ += Time::DeltaTime();
  // Waits only while there is a grid to wake: with the camera 200 m off it holds until 3 seconds
  // have added up, at 29 m it goes on at once, and with the grid gone it just switches itself off.
  if (target && !arrived && waited_ < kLongestWait) return;
  if (target) target->SetActive(true);
  SetEnabled(false);
}

void BuildTraffic(GameObject* city, GameObject* hero) {
  // The grid's defaults are the city's: 10 x 10 sectors of 100 m, centred here. It wakes once the
  // camera has come to the hero: woken with the camera still at the origin, it would start with the
  // origin's block active, and the bodies by the hero would leave at their first sector check.
  GameObject* grid = GameObject::Create("SectorManager");
  // Inactive before the component goes on, so the manager does not start ahead of SectorGridStart.
  grid->SetActive(false);
  grid->AddComponent<Game::GlobalComponent::SectorManager>();
  // On an object of its own, since the grid's stays inactive until this component wakes it.
  auto* start = GameObject::Create("SectorGridStart")->AddComponent<SectorGridStart>();
  start->grid = grid;
  start->viewer = hero ? hero->transform() : nullptr;

  auto* drivers = GameObject::Create("VehicleDriversWeight")->AddComponent<Game::Traffic::VehicleDriversWeight>();
  drivers->DefaultDriver = PrototypeOf<Game::Vehicle::DummyDriver>(kCivilianDriverTemplate);
  for (const char* name : kTrafficCarTemplates)
    drivers->VehicleDistributions.push_back({PrototypeOf<DrivableVehicle>(name), OneDriver(kCivilianDriverTemplate)});
  drivers->VehicleDistributions.push_back(
      {PrototypeOf<DrivableVehicle>(kPoliceCarTemplate), OneDriver(kPoliceDriverTemplate)});

  auto* manager = GameObject::Create("TrafficManager")->AddComponent<TrafficManager>();
  manager->MaxCountVehicles = kMaxCars;
  manager->MaxCountPedestrians = kMaxPedestrians;
  manager->CollisionDetectionLayes = Masks::Of({Layer::Default, Layer::Character, Layer::BigDynamic});
  manager->TrafficDriverPrefab = PrototypeOf<Game::Vehicle::TrafficDriver>(kTrafficDriverTemplate);
  manager->AutopilotPrefab = PrototypeOf<Game::Vehicle::Autopilot>(kPoliceAutopilotTemplate);
  // The same templates as in the driver table above, so a name added to kTrafficCarTemplates gets
  // both a driver mix and a place here.
  for (const char* name : kTrafficCarTemplates)
    manager->VehiclesPrefab.emplace_back(PrototypeOf<DrivableVehicle>(name));
  manager->CopVehiclesPrefab = {PrototypeOf<DrivableVehicle>(kPoliceCarTemplate)};
  manager->TransformerVehiclesPrefab.clear();
  manager->VehicleDriversWeight = drivers;
  if (Transform* mixes = city ? city->transform()->Find("Pedestrian mix") : nullptr)
    manager->CiviliansWeightPoints = mixes->gameObject();
  if (Transform* zone = city ? city->transform()->Find("Places/Traffic/Fast spawn area") : nullptr)
    zone->gameObject()->AddComponent<Game::Traffic::FastSpawnArea>();
  manager->gameObject()->AddComponent<TrafficMonitor>();
  manager->gameObject()->AddComponent<PoliceDemoKey>();
}

}  // namespace Content
