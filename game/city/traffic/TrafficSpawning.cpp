// The traffic manager's start, spawning and removal; the graphs and their queries are in
// TrafficManager.cpp.
#include <algorithm>
#include <cmath>
#include <exception>
#include <initializer_list>
#include <string>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Singleton.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Quaternion.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/damage/HitEntity.h"
#include "game/characters/factions/FactionsManager.h"
#include "game/characters/player/PlayerInfoManager.h"
#include "game/characters/sensors/WaterSensor.h"
#include "game/city/population/BaseNPC.h"
#include "game/city/population/PedestrianHumanoidController.h"
#include "game/city/traffic/FastSpawnArea.h"
#include "game/city/traffic/PrefabDistribution.h"
#include "game/city/traffic/TrafficManager.h"
#include "game/foundation/managers/GameManager.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/foundation/sectors/SectorManager.h"
#include "game/vehicles/DrivableVehicle.h"
#include "game/vehicles/DriverStatus.h"
#include "game/vehicles/VehicleStatus.h"
#include "game/vehicles/controllers/VehicleSpecific.h"
#include "game/vehicles/standins/Autopilot.h"
#include "game/vehicles/standins/VehicleStandIns.h"

namespace Game::Traffic {

using Character::BaseNPC;
using Character::Faction;
using Engine::GameObject;
using Engine::Log;
using Engine::Quaternion;
using Engine::Ref;
using Engine::Vector3;
using GlobalComponent::PoolEvent;
using GlobalComponent::PoolManager;
using GlobalComponent::SectorManager;
using Vehicle::Autopilot;
using Vehicle::DrivableVehicle;
using Vehicle::DummyDriver;
using Vehicle::TrafficDriver;
using Vehicle::TransformerAutopilot;

namespace {

using Registry = Engine::SceneSingleton<TrafficManager>;

// Awake registers the manager at once but leaves the loading of graphs and markers to
// DeferredStart, this many seconds later.
constexpr float kDeferredStartSeconds = 2;
// The interval given to slowUpdateProc. A pass asks for one car and one pedestrian at most, so
// this also sets how fast the streets fill up.
constexpr float kSlowUpdateSeconds = 1;
// Drivers sit this far above their car's driver point.
constexpr float kDriverLift = 0.5f;
// The radius of the free space a pedestrian needs around a lane start. Cars use their own length
// instead.
constexpr float kPedestrianRadius = 0.5f;
// Instances per template asked for by the pre-warm routine. Prefabs on the weight markers are
// first given kMarkerPoolCount by InitDistribution.
constexpr int kPrewarmCount = 5;
constexpr int kMarkerPoolCount = 2;
constexpr float kFastSpawnCooldown = 1;

float Now() { return Engine::Time::GameTime(); }

// Where a car's driver is placed: its traffic driver point, else the car itself.
Engine::Transform* DriverPoint(DrivableVehicle& car) {
  Engine::Transform* point = car.VehiclePoints.TrafficDriverPosition.Get();
  return point ? point : car.transform();
}

// Takes a driver from the pool and places it at the car's driver point, lifted by kDriverLift. It
// neither parents the driver nor registers its clean-up: the caller has to do both. Null means no
// template or nothing lent.
template <class T>
T* LendDriver(T* driverTemplate, DrivableVehicle& car) {
  if (!driverTemplate) return nullptr;
  Engine::Transform* point = DriverPoint(car);
  return PoolManager::Instance().GetFromPool(driverTemplate, point->Position() + Vector3::Up() * kDriverLift,
                                             point->Rotation());
}

// Keeps the order in which objects are first seen and drops nulls and repeats, so a prefab reached
// by several routes is pre-warmed once per list. The search is linear, which suits short template
// lists.
void AddUnique(std::vector<Ref<GameObject>>& list, GameObject* go) {
  if (!go) return;
  if (std::none_of(list.begin(), list.end(), [go](const Ref<GameObject>& r) { return r.Get() == go; }))
    list.emplace_back(go);
}

GameObject* ObjectOf(const Engine::Component* c) { return c ? c->gameObject() : nullptr; }

void Prewarm(GameObject* prefab) {
  if (!prefab) return;
  // A prefab the pool rejects with an exception is logged and skipped. Without the catch the
  // exception would leave SpawnEverthing, and the templates after it would not be warmed.
  try {
    PoolManager::Instance().InitPoolingPrefab(prefab, kPrewarmCount);
  } catch (const std::exception& e) {
    Log::Error("TrafficManager: '{0}' is not pre-warmed: {1}", Engine::NameForLog(prefab->Name()), e.what());
  }
}

}  // namespace

TrafficManager& TrafficManager::Instance() { return Registry::Require("TrafficManager is not initialized"); }
TrafficManager* TrafficManager::Find() { return Registry::Find(); }

// ---- start

void TrafficManager::Awake() {
  Log::Debug("TrafficManager: awake");
  if (!Registry::Registered()) Registry::Register(this);
  // The registration comes before this delay, so other code can find the manager while its graphs
  // are still missing. Update does nothing until DeferredStart has set awaked.
  Invoke("DeferredStart", kDeferredStartSeconds, [this] { DeferredStart(); });
  Log::Debug("TrafficManager: the start runs in {0} s", kDeferredStartSeconds);
}

void TrafficManager::OnDestroy() { Registry::Unregister(this); }

// The order matters: map texts before LoadGraphs, the marker list before InitDistribution and the
// pre-warm, which both read it, and awaked near the end, because it opens Update.
void TrafficManager::DeferredStart() {
  // Once: a second run would list every point twice.
  if (awaked) return;
  // Awake may have found another manager registered and stood back. If the place is empty by now,
  // this one takes it.
  if (!Registry::Registered()) Registry::Register(this);
  // A baked text is fetched only when the points list is switched off and no map was assigned, so
  // an assigned map takes precedence. The same holds for pedestrians below.
  if (!useRoadPointsList && !SerializedMapForVehicle) SerializedMapForVehicle = BakedMapText("SerializedMapForVehicle");
  if (!usePedestrainPointsList && !SerializedMapForPedestrian)
    SerializedMapForPedestrian = BakedMapText("SerializedMapForPedestrian");
  LoadGraphs();
  slowUpdateProc.emplace([this] { SlowUpdate(); }, kSlowUpdateSeconds);
  // Emptied first so the list holds just the markers found now under CiviliansWeightPoints. If
  // that object is not set, the list stays empty and DrawPedestrian has nothing to draw from.
  civilianWeightObjects.clear();
  if (GameObject* markers = CiviliansWeightPoints.Get())
    for (CivilianWeightObject* marker : markers->GetComponentsInChildren<CivilianWeightObject>(true))
      civilianWeightObjects.emplace_back(marker);
  InitDistribution();
  StartRoutine(SpawnEverthing());
  // Saves the configured cooldown. UpdateTransformerSpawnRate overwrites TransformerSpawnCooldown
  // on each slow pass and restores it from this copy, so the copy has to be taken before the first
  // pass.
  deffTransformerSpawnTime = TransformerSpawnCooldown;
  awaked = true;
  // Integer division rounds the cap down to a multiple of three, so the thirds used by
  // TransformersMaxCount come out whole: 10 becomes 9, giving 3, 6 and 9. A cap below 3 becomes 0.
  TransformersMaxCountOnHighLevel = TransformersMaxCountOnHighLevel / 3 * 3;
}

// Gives each suitable marker prefab a small pool at start. An unsuitable one is reported but stays
// in the marker's distribution, so it can still be drawn later, which is why
// SpawnPedestrtianAtPoint tests for BaseNPC again.
void TrafficManager::InitDistribution() {
  for (const auto& ref : civilianWeightObjects) {
    const CivilianWeightObject* marker = ref.Get();
    if (!marker) continue;
    for (const PrefabDistribution::Chance& chance : marker->Distribution.Chances) {
      GameObject* prefab = chance.Prefab.Get();
      if (!prefab || !prefab->GetComponent<BaseNPC>()) {
        Log::Error("Weight object '{0}' contains not suitable prefab = {1}", Engine::NameForLog(marker->Name()),
                   prefab ? Engine::NameForLog(prefab->Name()) : std::string("null"));
        continue;
      }
      PoolManager::Instance().InitPoolingPrefab(prefab, kMarkerPoolCount);
    }
  }
}

void TrafficManager::Update() {
  if (awaked && slowUpdateProc) slowUpdateProc->ProceedOnFixedUpdate();
}

void TrafficManager::SlowUpdate() {
  // A negative count would raise the effective cap: with a cap of 5 and a count of -3, eight more
  // pedestrians would pass the test below instead of five.
  currentPedestrianCount = std::max(0, currentPedestrianCount);
  // SpawnVehicleAtPoint does not touch currentVehicleCount; its 1 or 0 is added here, and the
  // return event set by TrackSpawnedCar takes it off again. A lowered cap only stops new cars, as
  // a difference of zero or less skips the spawn.
  if (MaxCountVehicles - currentVehicleCount > 0)
    currentVehicleCount += SpawnTraffic(1, sectorToRoadPoints,
                                        [this](const std::shared_ptr<RoadPoint>& p) { return SpawnVehicleAtPoint(p); });
  if (MaxCountPedestrians - currentPedestrianCount > 0)
    currentPedestrianCount += SpawnTraffic(
        1, sectorToSidewalkPoints, [this](const std::shared_ptr<RoadPoint>& p) { return SpawnPedestrtianAtPoint(p); });
  // Runs after the spawns, so a change of cooldown takes effect from the next pass.
  UpdateTransformerSpawnRate();
}

// Picks the short cooldown while the player is in a fast spawn area and the saved one otherwise.
// The saved value is never changed here, so leaving the area brings the configured rate back.
void TrafficManager::UpdateTransformerSpawnRate() {
  TransformerSpawnCooldown = FastSpawnArea::PlayerInArea() ? kFastSpawnCooldown : deffTransformerSpawnTime;
}

// Restarts the wait: outside a fast spawn area the next transformer comes only after more than
// TransformerSpawnCooldown seconds from now.
void TrafficManager::ResetTransformersSpawnTime() { lastTransformerSpawnTime = Now(); }

// ---- switches and caps

void TrafficManager::AllowSpawnTraffic(bool value) {
  // The flag is lowered before the clearing, so the slots freed by ClearTraffic are not refilled.
  // Passing true spawns nothing by itself; the slow passes fill the streets again.
  isAllowedSpawnTraffic = value;
  if (!value) ClearTraffic();
}

void TrafficManager::ChangeTrafficDensity(float value) {
  // The fraction is cut off, so 7.9 gives 7 for both caps. The value lasts until CheckCopsSpawn
  // sets its own caps, which it does when the star count is 1, 3 or 5.
  MaxCountVehicles = MaxCountPedestrians = static_cast<int>(value);
}

// The cap grows with the player's level: one third below level 9, two thirds from 9 to 16, the
// full value from 17. With a full value of 9 that is 3, 6 and 9. Without a PlayerInfoManager the
// level counts as 0.
int TrafficManager::TransformersMaxCount() const {
  const int level = Character::PlayerInfoManager::Instance() ? Character::PlayerInfoManager::Level() : 0;
  const int t = TransformersMaxCountOnHighLevel;
  if (level < 9) return t / 3;
  if (level <= 16) return 2 * t / 3;
  return t;
}

// More than a query: it may change both traffic caps and it refreshes currStarsCount and
// maxCopsVehicle, which SpawnVehicleAtPoint reads later. The switch works on the star count left
// by the previous call, before the new one is computed.
bool TrafficManager::CheckCopsSpawn() {
  switch (currStarsCount) {
    case 5:
      Log::Info("Police Stars: 5");
      MaxCountVehicles = MaxCountPedestrians = 6;
      break;
    case 3:
      Log::Info("Police Stars: 1");
      MaxCountVehicles = MaxCountPedestrians = 5;
      break;
    case 1:
      Log::Info("Police Stars: 0");
      MaxCountVehicles = MaxCountPedestrians = 5;
      break;
    default:
      break;
  }
  // Without a FactionsManager the relation stays 0, which gives no stars, no police allowance and
  // a false result.
  float relation = 0;
  if (Character::FactionsManager* factions = Character::FactionsManager::Find())
    relation = factions->FindPlayerRelations(Faction::Police).RelationValue;
  // Two points of relation make one star, with the fraction cut off: -2 and -3 give 1, -10 gives
  // 5. The sign is lost here, so the return tests the relation itself.
  currStarsCount = static_cast<int>(std::abs(relation) * 0.5f);
  maxCopsVehicle = CopsPerStar * currStarsCount;
  // Police need a relation of -2 or lower, an expired cooldown and a free place. With CopsPerStar
  // at 2 and a relation of -6 there are 3 stars, so the sixth car fills the last place.
  return relation <= -2 && Now() - lastCopsSpawnTime >= CopsSpawnCooldown && currentCopsVehicleCount < maxCopsVehicle;
}

// ---- spawning

int TrafficManager::SpawnTraffic(int countToSpawn, const SectorPoints& sectorToPoints,
                                 const SpawnAtPoint& spawnAtPoint) {
  if (!isAllowedSpawnTraffic) {
    Log::Warning("[TrafficManager] Traffic spawning is disabled (isAllowedSpawnTraffic = false)");
    return 0;
  }
  // From here on a result of 0 just means nothing was spawned this time; the caller adds it to its
  // count and tries again on a later pass.
  if (countToSpawn <= 0) return 0;
  SectorManager* sectors = SectorManager::Find();
  if (!sectors) return 0;
  currentActiveSectors.clear();
  sectors->GetAllActiveSectorsNonAlloc(currentActiveSectors);
  if (currentActiveSectors.empty()) return 0;
  const Vector3 viewer = sectors->DynamicWorldCenter();
  // Points within one sector size of the world centre are passed over, so traffic appears at a
  // distance from the viewer.
  const float nearest = sectors->DynamicSectorSize();
  auto& random = Engine::Random::Shared();
  const int sectorCount = static_cast<int>(currentActiveSectors.size());
  // A random start and a walk around the ring give each listed sector a turn without favouring the
  // first. With four entries and a start of 2, the order is 2, 3, 0, 1.
  const int firstSector = random.Range(0, sectorCount);
  int sum = 0;
  for (int i = 0; i < sectorCount; ++i) {
    const int at = (firstSector + i) % sectorCount;
    const int sector = currentActiveSectors[static_cast<std::size_t>(at)];
    // The viewer's sector is listed twice; its points are offered once.
    bool seen = false;
    // Looks back only over entries already visited, in the same rotated order, so the first
    // occurrence of a sector is used and later ones are dropped.
    for (int j = 0; j < i && !seen; ++j)
      seen = currentActiveSectors[static_cast<std::size_t>((firstSector + j) % sectorCount)] == sector;
    if (seen) continue;
    const auto found = sectorToPoints.find(sector);
    if (found == sectorToPoints.end() || found->second.empty()) continue;
    const RoadPointList& points = found->second;
    const int pointCount = static_cast<int>(points.size());
    const int firstPoint = random.Range(0, pointCount);
    for (int k = 0; k < pointCount; ++k) {
      const auto& point = points[static_cast<std::size_t>((firstPoint + k) % pointCount)];
      // A point at exactly the nearest distance is skipped too. Written as a negated test, it also
      // skips a point whose distance is not a number.
      if (!(Vector3::Distance(point->Point, viewer) > nearest)) continue;
      // A point that yields 0 is not the end: the walk goes on to the next point and sector until
      // the wanted number is reached. When nothing fits, one pass tries each distant point in the
      // active sectors.
      sum += spawnAtPoint(point);
      if (sum >= countToSpawn) return sum;
    }
  }
  return sum;
}

DrivableVehicle* TrafficManager::RandomTemplate(const std::vector<Ref<DrivableVehicle>>& templates) const {
  // Null covers both an empty list and an entry whose object is gone, so callers need a single
  // test. The random upper bound is exclusive, which keeps the index inside the list.
  if (templates.empty()) return nullptr;
  return templates[static_cast<std::size_t>(Engine::Random::Shared().Range(0, static_cast<int>(templates.size())))]
      .Get();
}

bool TrafficManager::IsPlayersCar(const DrivableVehicle* car) const {
  // The player's driving controller is lent to a car only while the player drives it.
  return car && car->controller;
}

// Lists the car and sets up the event that removes it and lowers currentVehicleCount when it goes
// back to the pool. It does not raise the count: each caller has to see to one matching increment,
// or the count drifts.
void TrafficManager::TrackSpawnedCar(DrivableVehicle* car) {
  spawnedVehicle.emplace_back(car);
  Ref<TrafficManager> self = this;
  Ref<DrivableVehicle> carRef = car;
  // The event holds Refs instead of this, since a car can go back after the manager is gone. In
  // that case there is no list or count left to update, and it does nothing.
  PoolManager::Instance().AddBeforeReturnEvent(car->gameObject(), PoolEvent([self, carRef](GameObject*) {
                                                 TrafficManager* manager = self.Get();
                                                 if (!manager) return;
                                                 std::erase_if(manager->spawnedVehicle,
                                                               [&](const auto& r) { return r.Raw() == carRef.Raw(); });
                                                 --manager->currentVehicleCount;
                                               }));
}

// Puts a visible driver in the car. It is optional: without weights, a matching driver or a pooled
// instance, the car simply runs without one. The lookup goes by the template, not by the pooled
// car.
void TrafficManager::AddDriverModel(DrivableVehicle* car, DrivableVehicle* carTemplate) {
  const Traffic::VehicleDriversWeight* weights = VehicleDriversWeight.Get();
  DummyDriver* driverTemplate = weights ? weights->GetVehicleDriver(carTemplate) : nullptr;
  if (!driverTemplate) return;
  PoolManager& pool = PoolManager::Instance();
  Engine::Transform* at = car->transform();
  DummyDriver* dummy = pool.GetFromPool(driverTemplate, at->Position(), at->Rotation());
  if (!dummy) return;
  Ref<DummyDriver> dummyRef = dummy;
  Ref<DrivableVehicle> carRef = car;
  // Undoes InitDriver whenever the dummy goes back, whether with its car or on its own.
  pool.AddBeforeReturnEvent(dummy->gameObject(), PoolEvent([dummyRef](GameObject*) {
                              if (DummyDriver* d = dummyRef.Get()) d->DeInitDriver();
                            }));
  dummy->transform()->SetParent(car->transform());
  pool.AddBeforeReturnEvent(car->gameObject(), PoolEvent([carRef, dummyRef](GameObject*) {
                              DummyDriver* d = dummyRef.Get();
                              DrivableVehicle* c = carRef.Get();
                              // The dummy goes back with the car only while it is still attached
                              // to it. One that was moved elsewhere in the meantime is left to
                              // whoever holds it now.
                              if (d && c && d->transform()->IsChildOf(c->transform()))
                                PoolManager::Instance().ReturnToPool(d->gameObject());
                            }));
  dummy->InitDriver(car);
  // The car takes its driver's faction. AddDriverRelease sets it back to NoneFaction when the car
  // is returned without a current driver, so the faction does not stay with the pooled car.
  if (Vehicle::VehicleStatus* status = car->GetVehicleStatus())
    if (const Vehicle::DriverStatus* driverStatus = dummy->DriverStatus.Get()) status->Faction = driverStatus->Faction;
}

// Ties the driver's return to the car's. Returning the driver runs its own event, which does
// DeInit and frees a police or transformer slot, so the car does not enter the pool with an old
// driver still attached.
void TrafficManager::AddDriverRelease(DrivableVehicle* car, GameObject* driver) {
  Ref<DrivableVehicle> carRef = car;
  Ref<GameObject> driverRef = driver;
  PoolManager::Instance().AddBeforeReturnEvent(car->gameObject(), PoolEvent([carRef, driverRef](GameObject*) {
                                                 DrivableVehicle* c = carRef.Get();
                                                 if (!c) return;
                                                 if (!c->CurrentDriver)
                                                   if (Vehicle::VehicleStatus* status = c->GetVehicleStatus())
                                                     status->Faction = Faction::NoneFaction;
                                                 GameObject* d = driverRef.Get();
                                                 // Tested when the car goes back, not when the event
                                                 // is added, so a driver that has left the car by
                                                 // then is not pulled into the pool.
                                                 if (d && d->transform()->IsChildOf(c->transform()))
                                                   PoolManager::Instance().ReturnToPool(d);
                                               }));
}

// The slot is freed here only if the driver was neither killed nor got out. A living driver who
// got out gets ChangeDropedCopKillEvent instead, and a killed one only the DeInit.
void TrafficManager::ReleasePolice(GameObject* autopilotObject) {
  Autopilot* autopilot = autopilotObject ? autopilotObject->GetComponent<Autopilot>() : nullptr;
  if (!autopilot) return;
  if (!autopilot->DriverWasKilled && !autopilot->DriverExit) FreeCopVehicleSlot();
  if (autopilot->DriverExit && !autopilot->DriverWasKilled) autopilot->ChangeDropedCopKillEvent();
  // Comes last because the branches above still read the autopilot's flags.
  autopilot->DeInit();
}

// Tries to put one car on the road and returns 1 or 0 for the caller's count. Kind, template,
// driver prefab and free lane are settled before the pool is touched, so most failures leave
// nothing to undo.
int TrafficManager::SpawnVehicleAtPoint(const std::shared_ptr<RoadPoint>& point) {
  if (!point || point->RoadLinks.empty()) return 0;
  const std::shared_ptr<RoadPoint> to = BestDestinationPoint(*point);
  if (!to) return 0;

  // The kind of car, and its template; an empty array of the kind drawn spawns nothing this time.
  CarKind kind = CarKind::Civilian;
  // CheckCopsSpawn is called once on either branch below, even if a transformer is then chosen, so
  // stars and caps stay current with each attempt that gets this far.
  const float now = Now();
  // A fast spawn area skips the timer altogether. Elsewhere a configured cooldown below 1 second
  // switches timed transformers off: with 0 they come only in such an area.
  if (FastSpawnArea::PlayerInArea() ||
      (deffTransformerSpawnTime >= 1 && now - lastTransformerSpawnTime > TransformerSpawnCooldown)) {
    const bool cops = CheckCopsSpawn();
    // Transformers go first; police get their turn on this branch only when the transformer cap is
    // full.
    if (currentTransformersCount < TransformersMaxCount())
      kind = CarKind::Transformer;
    else if (cops)
      kind = CarKind::Police;
  } else if (CheckCopsSpawn()) {
    kind = CarKind::Police;
  }
  DrivableVehicle* carTemplate = RandomTemplate(kind == CarKind::Transformer ? TransformerVehiclesPrefab
                                                : kind == CarKind::Police    ? CopVehiclesPrefab
                                                                             : VehiclesPrefab);
  if (!carTemplate) return 0;
  // Checked on the prefab before a car is taken, so a kind without a driver does not cost a trip
  // to the pool and back.
  const bool hasDriver = kind == CarKind::Transformer ? static_cast<bool>(TransformerAutopilotPrefab)
                         : kind == CarKind::Police    ? static_cast<bool>(AutopilotPrefab)
                                                      : static_cast<bool>(TrafficDriverPrefab);
  if (!hasDriver) return 0;

  // A free lane: no collider within the car's length of its start.
  if (point->LineCount <= 0) return 0;
  const float radius = carTemplate->VehicleSpecificPrefab ? carTemplate->VehicleSpecificPrefab->MaxLength : 0;
  const int lanes = point->LineCount;
  const int firstLane = Engine::Random::Shared().Range(0, lanes);
  // Lanes are numbered from 1, so 0 can stand for no free lane and also end the loop once one is
  // found.
  int lane = 0;
  Vector3 laneStart, laneEnd;
  for (int i = 0; i < lanes && lane == 0; ++i) {
    // Goes round the lanes from a random start: with three lanes and a start of 2, the order is 3,
    // 1, 2.
    const int candidate = (firstLane + i) % lanes + 1;
    // The loop ends at the first free lane, so laneStart and laneEnd still belong to it afterwards
    // and serve to place and turn the car.
    CalcTargetPoint(*point, *to, candidate, laneStart, laneEnd);
    if (!Engine::Physics::CheckSphere(laneStart, radius, CollisionDetectionLayes)) lane = candidate;
  }
  if (lane == 0) return 0;

  PoolManager& pool = PoolManager::Instance();
  DrivableVehicle* car = pool.GetFromPool(carTemplate, laneStart, Quaternion::Identity());
  if (!car) return 0;
  if (car->GetComponent<Vehicle::PoliceSiren>())
    if (Managers::GameManager* hub = Managers::GameManager::instance()) {
      auto& list = hub->policeVehicles;
      GameObject* go = car->gameObject();
      // A pooled car comes back as the same object on a later spawn, so it may already be listed.
      // The test keeps it from being entered twice.
      if (std::none_of(list.begin(), list.end(), [go](const Ref<GameObject>& r) { return r.Get() == go; }))
        list.emplace_back(go);
    }
  car->transform()->SetParent(transform());
  car->transform()->SetRotation(Quaternion::Identity());

  GameObject* driver = nullptr;
  Ref<TrafficManager> self = this;
  switch (kind) {
    case CarKind::Police: {
      Autopilot* autopilot = LendDriver(AutopilotPrefab.Get(), *car);
      if (!autopilot) break;
      driver = autopilot->gameObject();
      // Raised only once an autopilot has been lent, so a failed loan leaves the count alone.
      // ReleasePolice is the other half, run when the autopilot goes back.
      ++currentCopsVehicleCount;
      pool.AddBeforeReturnEvent(driver, PoolEvent([self](GameObject* go) {
                                  if (TrafficManager* manager = self.Get()) {
                                    manager->ReleasePolice(go);
                                  } else if (auto* a = go->GetComponent<Autopilot>()) {
                                    a->DeInit();
                                  }
                                }));
      break;
    }
    case CarKind::Civilian: {
      TrafficDriver* trafficDriver = LendDriver(TrafficDriverPrefab.Get(), *car);
      if (!trafficDriver) break;
      driver = trafficDriver->gameObject();
      pool.AddBeforeReturnEvent(driver, PoolEvent([](GameObject* go) {
                                  if (auto* d = go->GetComponent<TrafficDriver>()) d->DeInit();
                                }));
      break;
    }
    case CarKind::Transformer: {
      TransformerAutopilot* autopilot = LendDriver(TransformerAutopilotPrefab.Get(), *car);
      if (!autopilot) break;
      driver = autopilot->gameObject();
      // The car takes the maximum health of its robot form and starts full: a robot with 500 gives
      // a car with 500 of 500. If a link in this chain is missing, the car keeps its own health.
      if (const auto* form = car->GetComponent<Vehicle::CarTransformer>())
        if (const GameObject* robot = form->NPCRobotPrefab.Get())
          if (const auto* robotStatus = robot->GetComponentInChildren<Character::HitEntity>(true))
            if (Vehicle::VehicleStatus* status = car->GetVehicleStatus())
              status->Health.Max = status->Health.Current = robotStatus->Health.Max;
      // Paired with FreeTransformerVehicleSlot in the event below, so the slot lasts as long as
      // the autopilot is out of the pool.
      ++currentTransformersCount;
      pool.AddBeforeReturnEvent(driver, PoolEvent([self](GameObject* go) {
                                  if (TrafficManager* manager = self.Get()) manager->FreeTransformerVehicleSlot();
                                  if (auto* a = go->GetComponent<Autopilot>()) a->DeInit();
                                }));
      break;
    }
  }
  if (!driver) {
    // No driver could be lent: the car goes back before anything counts it.
    pool.ReturnToPool(car->gameObject());
    return 0;
  }

  // The car is tracked only now that a driver is certain. From here on the method has to end with
  // 1, because the return event will take one off the count.
  TrackSpawnedCar(car);
  driver->transform()->SetParent(car->transform());
  // A transformer gets no dummy driver, and so no faction from one; its faction is set directly
  // further down.
  if (kind != CarKind::Transformer) AddDriverModel(car, carTemplate);
  AddDriverRelease(car, driver);
  const Vector3 along = laneEnd - laneStart;
  // The heading comes last so that the attached driver turns with the car. When the lane's ends
  // coincide there is no direction to look along, and the car keeps the identity rotation.
  if (along.Magnitude() > 1e-5f) car->transform()->SetRotation(Quaternion::LookRotation(along));

  Engine::Rigidbody* body = car->GetMainRigidbody();
  switch (kind) {
    case CarKind::Transformer:
      if (Vehicle::VehicleStatus* status = car->GetVehicleStatus()) status->Faction = Faction::Transformer;
      driver->GetComponent<TransformerAutopilot>()->InitChase(body);
      // The cooldown starts only when the cap is reached. With a cap of 3, the first two spawns
      // leave the timer alone, so the group fills on successive passes and the wait begins with
      // the third.
      if (currentTransformersCount >= TransformersMaxCount()) lastTransformerSpawnTime = Now();
      break;
    case CarKind::Civilian:
      driver->GetComponent<TrafficDriver>()->Init(body, car->VehiclePoints.TrafficDriverPosition.Get(), point, to,
                                                  lane);
      break;
    case CarKind::Police:
      driver->GetComponent<Autopilot>()->InitChase(body);
      // The same scheme for police: the wait starts when the last allowed car is placed, using the
      // maxCopsVehicle computed by CheckCopsSpawn in this attempt.
      if (currentCopsVehicleCount >= maxCopsVehicle) lastCopsSpawnTime = Now();
      break;
  }
  return 1;
}

// The marker nearest to the road point decides which crowd appears there. Null means there is no
// marker or its distribution gave nothing.
GameObject* TrafficManager::DrawPedestrian(Vector3 at) const {
  const CivilianWeightObject* marker = CivilianWeightObject::Nearest(civilianWeightObjects, at);
  return marker ? marker->Distribution.GetRandomPrefab() : nullptr;
}

// Returns 1 for the caller to add to currentPedestrianCount, and 0 if no one was placed. Unlike
// for a car, the lane is tested and the character placed inside the same loop.
int TrafficManager::SpawnPedestrtianAtPoint(const std::shared_ptr<RoadPoint>& point) {
  if (!point || point->RoadLinks.empty()) return 0;
  const std::shared_ptr<RoadPoint> to = BestDestinationPoint(*point);
  if (!to || point->LineCount <= 0) return 0;
  const int lanes = point->LineCount;
  const int firstLane = Engine::Random::Shared().Range(0, lanes);
  for (int i = 0; i < lanes; ++i) {
    const int lane = (firstLane + i) % lanes + 1;
    Vector3 laneStart, laneEnd;
    CalcTargetSidewalkPoint(*point, *to, lane, laneStart, laneEnd);
    // Only the number of hits matters; the array is scratch space shared between calls. An
    // occupied lane leads to the next one.
    if (Engine::Physics::OverlapSphereNonAlloc(laneStart, kPedestrianRadius, arrayForOverlapSphereNonAlloc,
                                               CollisionDetectionLayes) > 0)
      continue;
    // Drawn by the road point, not the lane, so a failure from here on gives up the whole point
    // instead of trying its other lanes.
    GameObject* pedestrianTemplate = DrawPedestrian(point->Point);
    if (!pedestrianTemplate) return 0;
    PoolManager& pool = PoolManager::Instance();
    GameObject* go = pool.GetFromPool(pedestrianTemplate, laneStart, Quaternion::Identity());
    if (!go) return 0;
    BaseNPC* npc = go->GetComponent<BaseNPC>();
    if (!npc) {
      // Not a character (reported at start): it cannot be counted or removed, so it goes back.
      pool.ReturnToPool(go);
      return 0;
    }
    spawnedNpcs.emplace_back(npc);
    Ref<TrafficManager> self = this;
    Ref<BaseNPC> npcRef = npc;
    // Takes the pedestrian off the list and gives its slot back when it returns to the pool,
    // whichever path sends it there.
    pool.AddBeforeReturnEvent(go, PoolEvent([self, npcRef](GameObject*) {
                                TrafficManager* manager = self.Get();
                                if (!manager) return;
                                std::erase_if(manager->spawnedNpcs,
                                              [&](const auto& r) { return r.Raw() == npcRef.Raw(); });
                                manager->FreePedestrianSlot();
                              }));
    // A pooled character may carry the sensor's state from its last use, so it is reset before the
    // controller is chosen.
    if (Character::WaterSensor* sensor = npc->WaterSensor.Get()) sensor->Reset();
    go->transform()->SetParent(transform());
    go->transform()->SetRotation(Quaternion::Identity());
    // A character without a status counts as NoneFaction. Without a FactionsManager no one is
    // treated as hostile and the pedestrian controller is used.
    const Faction faction = npc->StatusNpc ? npc->StatusNpc->Faction : Faction::NoneFaction;
    Character::FactionsManager* factions = Character::FactionsManager::Find();
    if (factions && factions->GetPlayerRelations(faction) == Character::Relations::Hostile) {
      // The combat controller's targets come with the combat controller.
      npc->ChangeController(BaseNPC::NPCControllerType::Smart);
    } else {
      Character::BaseControllerNPC* controller = nullptr;
      npc->ChangeController(BaseNPC::NPCControllerType::Pedestrian, controller);
      // CalmDownCops switches a police character back to this controller, so a walking one returns
      // to walking.
      npc->QuietControllerType = BaseNPC::NPCControllerType::Pedestrian;
      // The path is given only if the controller handed back really is a pedestrian one; otherwise
      // the cast gives null and the step is skipped.
      if (auto* pedestrian = dynamic_cast<Character::PedestrianHumanoidController*>(controller))
        pedestrian->InitPedestrianPath(point, to, lane);
    }
    return 1;
  }
  return 0;
}

// Enters a character that was not spawned here, so ClearTraffic and CalmDownCops can reach it. The
// count rises even for a null npc. The return event only takes the npc off the list and does not
// change the count.
void TrafficManager::TakePedestrianSlot(BaseNPC* npc) {
  ++currentPedestrianCount;
  if (!npc) return;
  spawnedNpcs.emplace_back(npc);
  Ref<TrafficManager> self = this;
  Ref<BaseNPC> npcRef = npc;
  PoolManager::Instance().AddBeforeReturnEvent(
      npc->gameObject(), PoolEvent([self, npcRef](GameObject*) {
        if (TrafficManager* manager = self.Get())
          std::erase_if(manager->spawnedNpcs, [&](const auto& r) { return r.Raw() == npcRef.Raw(); });
      }));
}

// ---- removal

void TrafficManager::TrafficVehicleOutOfRange(DrivableVehicle* vehicle, TrafficDriver* trafficDriver) {
  // The car is preferred, because returning it also returns the driver through AddDriverRelease.
  // The driver is the root only when there is no car.
  GameObject* root = vehicle ? vehicle->gameObject() : ObjectOf(trafficDriver);
  if (!root) return;
  // An object the pool does not take back is destroyed, so it leaves the world either way.
  if (!PoolManager::Instance().ReturnToPool(root)) Engine::Destroy(root);
}

void TrafficManager::ClearTraffic() {
  // Works on copies: returning an object runs its event, which erases it from the member list and
  // would break a loop over that list. Each Ref is read again in the loop, so an object already
  // gone is skipped.
  const auto cars = spawnedVehicle;
  const auto npcs = spawnedNpcs;
  for (const auto& ref : cars) {
    DrivableVehicle* car = ref.Get();
    // The car the player drives stays, with its slot, until it goes back by another way.
    if (car && !IsPlayersCar(car)) car->DestroyVehicle();
  }
  for (const auto& ref : npcs)
    if (BaseNPC* npc = ref.Get()) PoolManager::Instance().ReturnToPool(npc->gameObject());
}

void TrafficManager::CalmDownCops() {
  // Police on foot stay in the world and only change controller, while police cars are returned to
  // the pool below. Both loops use copies, since a returned car erases itself from spawnedVehicle.
  const auto npcs = spawnedNpcs;
  for (const auto& ref : npcs) {
    BaseNPC* npc = ref.Get();
    if (npc && npc->StatusNpc && npc->StatusNpc->Faction == Faction::Police)
      npc->ChangeController(npc->QuietControllerType);
  }
  const auto cars = spawnedVehicle;
  for (const auto& ref : cars) {
    DrivableVehicle* car = ref.Get();
    // A police car the player took keeps its autopilot; pooling it would pull it from under him.
    if (!car || IsPlayersCar(car) || !car->GetComponentInChildren<Autopilot>(true)) continue;
    PoolManager::Instance().ReturnToPool(car->gameObject());
  }
}

// ---- races and hand-overs

DrivableVehicle* TrafficManager::SpawnConcreteVehicleForRace(DrivableVehicle* drivableVehiclePrefab, Vector3 bestPoint,
                                                             const std::string& tag, bool withDriver) {
  if (!drivableVehiclePrefab) return nullptr;
  PoolManager& pool = PoolManager::Instance();
  DrivableVehicle* car = pool.GetFromPool(drivableVehiclePrefab, bestPoint, Quaternion::Identity());
  if (!car) return nullptr;
  // Read from the template, not the pooled car, so the event below restores the right tag even if
  // the car's own was changed.
  const std::string ownTag = drivableVehiclePrefab->gameObject()->Tag();
  car->gameObject()->SetTag(tag);
  car->transform()->SetParent(transform());
  car->transform()->SetRotation(Quaternion::Identity());
  // Race cars bypass SlowUpdate, so their slot is taken here, to match the decrement in
  // TrackSpawnedCar. The cap is not checked: a race always gets its cars, and ordinary traffic has
  // fewer places meanwhile.
  ++currentVehicleCount;
  TrackSpawnedCar(car);
  // The pooled car takes its template's tag back, or a later traffic car would still count as a
  // racer: never removed, never entered.
  Ref<DrivableVehicle> carRef = car;
  pool.AddBeforeReturnEvent(car->gameObject(), PoolEvent([carRef, ownTag](GameObject*) {
                              if (DrivableVehicle* c = carRef.Get()) c->gameObject()->SetTag(ownTag);
                            }));
  // Adds only the visible driver. A car that should drive itself also needs AddAutopilotForRacer.
  if (withDriver) AddDriverModel(car, drivableVehiclePrefab);
  return car;
}

void TrafficManager::AddAutopilotForRacer(DrivableVehicle* racer, std::vector<Ref<Engine::Transform>> wayPoints,
                                          int rounds) {
  if (!racer) return;
  // If no autopilot can be lent, the racer is left as it was. No police or transformer slot is
  // involved, so the return event below only has to do the DeInit.
  Autopilot* autopilot = LendDriver(RacerAutopilotPrefab.Get(), *racer);
  if (!autopilot) return;
  autopilot->transform()->SetParent(racer->transform());
  autopilot->InitRace(std::move(wayPoints), racer->GetMainRigidbody(), rounds);
  PoolManager::Instance().AddBeforeReturnEvent(autopilot->gameObject(), PoolEvent([](GameObject* go) {
                                                 if (auto* a = go->GetComponent<Autopilot>()) a->DeInit();
                                               }));
  // Makes the autopilot go back together with the racer; the event above then shuts it down.
  AddDriverRelease(racer, autopilot->gameObject());
}

void TrafficManager::AddTrafficDriverForVehicle(DrivableVehicle* vehicle) {
  const SectorManager* sectors = SectorManager::Find();
  if (!vehicle || !sectors) return;
  // Uses the road points of the sector the vehicle stands in. If that sector has none, the vehicle
  // gets no driver.
  const auto found = sectorToRoadPoints.find(SectorOf(*sectors, vehicle->transform()->Position()));
  if (found == sectorToRoadPoints.end() || found->second.empty()) return;
  TrafficDriver* driver = LendDriver(TrafficDriverPrefab.Get(), *vehicle);
  if (!driver) return;
  PoolManager::Instance().AddBeforeReturnEvent(driver->gameObject(), PoolEvent([](GameObject* go) {
                                                 if (auto* d = go->GetComponent<TrafficDriver>()) d->DeInit();
                                               }));
  AddDriverRelease(vehicle, driver->gameObject());
  driver->transform()->SetParent(vehicle->transform());
  const RoadPointList& points = found->second;
  // A random point of the sector becomes the start of the route, whatever its distance from the
  // vehicle, and the driver is always put on lane 1.
  const auto& p = points[static_cast<std::size_t>(Engine::Random::Shared().Range(0, static_cast<int>(points.size())))];
  driver->Init(vehicle->GetMainRigidbody(), vehicle->VehiclePoints.TrafficDriverPosition.Get(), p,
               BestDestinationPoint(*p), 1);
}

// ---- the pool pre-warm

void TrafficManager::PreInitPrefabs() { StartRoutine(SpawnEverthing()); }

// Fills the pools in small steps. It first collects templates from markers, driver weights and car
// lists, then warms them one at a time. The 0.3 second waits spread the load over many frames: 40
// entries take about 12 seconds.
Engine::Routine TrafficManager::SpawnEverthing() {
  const std::vector<Ref<GameObject>> drivers{ObjectOf(TrafficDriverPrefab.Get()), ObjectOf(AutopilotPrefab.Get()),
                                             ObjectOf(TransformerAutopilotPrefab.Get())};
  co_await Engine::WaitForSeconds(0.5f);

  std::vector<Ref<GameObject>> collected;
  // Iterates over a copy, because the routine is suspended inside the loop and the member list
  // could change before it resumes.
  const auto markers = civilianWeightObjects;
  for (const auto& ref : markers) {
    const CivilianWeightObject* marker = ref.Get();
    if (!marker) continue;
    for (const PrefabDistribution::Chance& chance : marker->Distribution.Chances) {
      GameObject* prefab = chance.Prefab.Get();
      if (const BaseNPC* npc = prefab ? prefab->GetComponent<BaseNPC>() : nullptr) {
        AddUnique(collected, prefab);
        // The controllers are pooled objects of their own, so warming the character alone would
        // leave them to be created at the first spawn.
        for (const BaseNPC::NPCControllerLink& link : npc->Controllers)
          AddUnique(collected, ObjectOf(link.Controller.Get()));
      }
      co_await Engine::WaitForSeconds(0.3f);
    }
  }
  co_await Engine::WaitForSeconds(1);

  if (const Traffic::VehicleDriversWeight* weights = VehicleDriversWeight.Get()) {
    // Copied for the same reason as the markers: the loop below waits between entries.
    const auto entries = weights->VehicleDistributions;
    for (const auto& entry : entries) {
      for (const PrefabDistribution::Chance& chance : entry.Distribution.Chances) {
        GameObject* prefab = chance.Prefab.Get();
        if (const DummyDriver* dummy = prefab ? prefab->GetComponent<DummyDriver>() : nullptr) {
          AddUnique(collected, prefab);
          // Besides the dummy itself, its model and the character behind it are collected, the
          // latter only if it has a BaseNPC.
          AddUnique(collected, dummy->DriverModel.Get());
          if (const GameObject* npcObject = dummy->DriverNPC.Get())
            if (const BaseNPC* npc = npcObject->GetComponent<BaseNPC>()) AddUnique(collected, npc->gameObject());
        }
        co_await Engine::WaitForSeconds(0.3f);
      }
    }
  }
  co_await Engine::WaitForSeconds(1);

  std::vector<Ref<GameObject>> cars;
  // A car may stand in several of these lists; AddUnique keeps it once. The lists hold Refs, so a
  // prefab that disappears during the waits is read as null and skipped.
  for (const auto* list : {&VehiclesPrefab, &CopVehiclesPrefab, &TransformerVehiclesPrefab, &OnlyPlayerVehicles})
    for (const auto& ref : *list) AddUnique(cars, ObjectOf(ref.Get()));
  for (const auto& ref : cars) {
    if (const GameObject* go = ref.Get())
      if (const auto* car = go->GetComponent<DrivableVehicle>()) {
        AddUnique(collected, ObjectOf(car->VehicleSpecificPrefab.Get()));
        AddUnique(collected, car->VehicleControllerPrefab.Get());
      }
    co_await Engine::WaitForSeconds(0.3f);
  }
  co_await Engine::WaitForSeconds(1);

  // Sets the order of warming: driver prefabs, then cars, then the collected parts and characters.
  std::vector<Ref<GameObject>> templates = drivers;
  templates.insert(templates.end(), cars.begin(), cars.end());
  templates.insert(templates.end(), collected.begin(), collected.end());
  for (const auto& ref : templates) {
    // A null entry, such as a driver prefab that was never assigned, does nothing here, though its
    // wait still runs.
    Prewarm(ref.Get());
    co_await Engine::WaitForSeconds(0.3f);
  }
  co_await Engine::WaitForSeconds(2);
}

}  // namespace Game::Traffic
