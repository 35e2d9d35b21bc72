// The traffic manager's spawning and removal on a small graph in the viewer's block: the caps,
// the police and transformer rules, the counts on every way out, and the pool events' order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Singleton.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/storage/PreferenceStore.h"
#include "game/characters/damage/HitEntity.h"
#include "game/characters/factions/FactionsManager.h"
#include "game/characters/player/PlayerInfoManager.h"
#include "game/city/population/BaseNPC.h"
#include "game/city/population/PedestrianHumanoidController.h"
#include "game/city/traffic/FastSpawnArea.h"
#include "game/city/traffic/PrefabDistribution.h"
#include "game/foundation/managers/GameManager.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/vehicles/DrivableVehicle.h"
#include "game/vehicles/DriverStatus.h"
#include "game/vehicles/VehicleStatus.h"
#include "game/vehicles/controllers/VehicleController.h"
#include "game/vehicles/standins/Autopilot.h"
#include "game/vehicles/standins/VehicleStandIns.h"
#include "tests/game/city/traffic/TrafficGraphs.h"

using namespace TrafficTests;
using Engine::GameObject;
using Engine::LogLevel;
using Engine::Templates;
using Engine::Vector3;
using Game::Character::BaseNPC;
using Game::Character::Faction;
using Game::Character::FactionsManager;
using Game::GlobalComponent::PoolEvent;
using Game::GlobalComponent::PoolManager;
using Game::Traffic::CivilianWeightObject;
using Game::Traffic::FastSpawnArea;
using Game::Traffic::TrafficCounts;
using Game::Traffic::TrafficManager;
using Game::Traffic::VehicleDriversWeight;
using Game::Vehicle::Autopilot;
using Game::Vehicle::DrivableVehicle;
using Game::Vehicle::DummyDriver;
using Game::Vehicle::TrafficDriver;
using Game::Vehicle::TransformerAutopilot;

namespace {

// CarsWith and FirstCar compare this pointer with what the pool reports as a car's prefab, so a
// name has to lead to the same prototype object at each lookup.
GameObject* Proto(const char* name) { return Templates::Prototype(name); }

// A car body of the given extra kind: its status child, its driver point.
template <class... Extra>
void RegisterCar(const std::string& name, std::function<void(GameObject&)> more = {}) {
  // The lambda copies name and more, because it may run after RegisterCar has returned and the
  // caller's string is gone.
  Templates::Register(name, [name, more] {
    auto* go = GameObject::Create(name);
    auto* body = go->AddComponent<Engine::Rigidbody>();
    // A kinematic body is not pulled down by gravity; the tests build no ground that could hold
    // the car up.
    body->SetIsKinematic(true);
    (go->AddComponent<Extra>(), ...);
    // The extra components are already on the object at this point. For Sedan the pack is empty
    // and the fold above adds nothing.
    auto* car = go->AddComponent<DrivableVehicle>();
    car->VehicleControllerPrefab = Proto("TestController");
    GameObject::Create("Status", go->transform())->AddComponent<Game::Vehicle::VehicleStatus>();
    auto* point = GameObject::Create("TrafficDriverPosition", go->transform());
    point->transform()->SetLocalPosition({0, 1, 0});
    car->VehiclePoints.TrafficDriverPosition = point->transform();
    // Runs last, when the components exist: the TransformerCar callback fetches its CarTransformer
    // from the object and would find none earlier.
    if (more) more(*go);
    return go;
  });
}

template <class C>
void RegisterPlain(const std::string& name) {
  // The name is copied for the same reason as in RegisterCar.
  Templates::Register(name, [name] {
    auto* go = GameObject::Create(name);
    go->AddComponent<C>();
    return go;
  });
}

// Parts come first and the cars and figures that look them up through Proto after them. Tests that
// loop over cases build a Street for each one, so the same names are registered again in every new
// world.
void RegisterTemplates() {
  RegisterPlain<Engine::Testing::HookRecorder>("TestController");
  RegisterPlain<TrafficDriver>("TrafficDriver");
  RegisterPlain<Autopilot>("Autopilot");
  RegisterPlain<TransformerAutopilot>("TransformerAutopilot");
  RegisterPlain<Game::Character::PedestrianHumanoidController>("PedestrianController");
  RegisterPlain<Engine::Testing::HookRecorder>("DriverModel");
  // 700 serves as a marker. The fast spawn test expects it as Health.Max on the transformer car's
  // own status, which shows that the value came from the robot prefab.
  Templates::Register("Robot", [] {
    auto* go = GameObject::Create("Robot");
    go->AddComponent<Game::Character::HitEntity>()->Health.Max = 700;
    return go;
  });
  RegisterCar<>("Sedan");
  RegisterCar<Game::Vehicle::PoliceSiren>("CopCar");
  RegisterCar<Game::Vehicle::CarTransformer>("TransformerCar", [](GameObject& go) {
    go.GetComponent<Game::Vehicle::CarTransformer>()->NPCRobotPrefab = Proto("Robot");
  });
  // The Civilian faction sits on the figure's status, not on the car template. A spawned civilian
  // car is expected to show the same faction while the figure is seated.
  Templates::Register("DriverFigure", [] {
    auto* go = GameObject::Create("DriverFigure");
    go->AddComponent<DummyDriver>()->DriverModel = Proto("DriverModel");
    GameObject::Create("Status", go->transform())->AddComponent<Game::Vehicle::DriverStatus>()->Faction =
        Faction::Civilian;
    return go;
  });
  Templates::Register("Pedestrian", [] {
    auto* go = GameObject::Create("Pedestrian");
    auto* status = go->AddComponent<Game::Character::HitEntity>();
    status->Faction = Faction::Civilian;
    auto* npc = go->AddComponent<BaseNPC>();
    npc->StatusNpc = status;
    // The controller list and QuietControllerType have to name the same type; the walking test
    // expects a freshly spawned pedestrian to be under this controller.
    npc->Controllers.push_back({BaseNPC::NPCControllerType::Pedestrian,
                                Proto("PedestrianController")->GetComponent<Game::Character::BaseControllerNPC>()});
    npc->QuietControllerType = BaseNPC::NPCControllerType::Pedestrian;
    return go;
  });
}

// Two linked points 130 m into the viewer's north-east neighbour, with two lanes; the viewer
// stands at the origin (no camera: the sector manager's own place).
Graph FarLanes(Vector3 shift = {}) {
  Graph g;
  // Unshifted, both points fall in column (120 + 500) / 100 = 6 and row (130 + 500) / 100 = 6,
  // which is sector 66, the diagonal neighbour of the viewer's sector 55.
  auto a = g.Add(Vector3{120, 0, 130} + shift, 2), b = g.Add(Vector3{170, 0, 130} + shift, 2);
  Graph::Both(a, b);
  return g;
}

// The streets of one test: the managers, the templates, a lane and a sidewalk graph.
struct Street {
  // No time passes in the constructor. A test can therefore still change caps, prefabs and graphs
  // on the manager, as long as it does so before Start().
  Street() {
    // The same 0.02 s that Seconds() uses as its step, so frames and fixed steps advance together.
    Engine::Time::SetFixedDeltaTime(0.02f);
    // Has to come before the Proto calls further down, which look these templates up by name.
    RegisterTemplates();
    pool = GameObject::Create("PoolManager")->AddComponent<PoolManager>();
    sectors = &CitySectors();
    factions = GameObject::Create("FactionsManager")->AddComponent<FactionsManager>();
    hub = GameObject::Create("GameManager")->AddComponent<Game::Managers::GameManager>();
    drivers = GameObject::Create("Drivers")->AddComponent<VehicleDriversWeight>();
    drivers->DefaultDriver = Proto("DriverFigure")->GetComponent<DummyDriver>();
    markers = GameObject::Create("Markers");
    auto* marker = GameObject::Create("Marker", markers->transform())->AddComponent<CivilianWeightObject>();
    // One entry holds the whole chance, so the choice of pedestrian prefab does not depend on the
    // random numbers.
    marker->Distribution.Chances = {{Proto("Pedestrian"), 100}};

    manager = GameObject::Create("TrafficManager")->AddComponent<TrafficManager>();
    lanes = FarLanes();
    // The same two points moved 20 m north, to z = 150, which keeps the sidewalk in the sector of
    // the lanes.
    sidewalks = FarLanes({0, 0, 20});
    manager->useRoadPointsList = true;
    // The list shares its RoadPoint objects with the Graph, which is why tests can compare a
    // driver's fromPoint directly with lanes.points.
    manager->roadPointsList = lanes.points;
    manager->usePedestrainPointsList = true;
    manager->PedestrainPointsList = sidewalks.points;
    manager->TrafficDriverPrefab = Proto("TrafficDriver")->GetComponent<TrafficDriver>();
    manager->AutopilotPrefab = Proto("Autopilot")->GetComponent<Autopilot>();
    manager->RacerAutopilotPrefab = Proto("Autopilot")->GetComponent<Autopilot>();
    manager->TransformerAutopilotPrefab = Proto("TransformerAutopilot")->GetComponent<TransformerAutopilot>();
    // Each kind of car has one prefab of its own, so counting by prefab name in CarsWith is the
    // same as counting by kind.
    manager->VehiclesPrefab = {Proto("Sedan")->GetComponent<DrivableVehicle>()};
    manager->CopVehiclesPrefab = {Proto("CopCar")->GetComponent<DrivableVehicle>()};
    manager->TransformerVehiclesPrefab = {Proto("TransformerCar")->GetComponent<DrivableVehicle>()};
    manager->VehicleDriversWeight = drivers;
    manager->CiviliansWeightPoints = markers;
    manager->MaxCountVehicles = 4;
    // Pedestrians are off unless a test asks for them. A police star can still lift this cap, as
    // the test of the star caps shows.
    manager->MaxCountPedestrians = 0;
  }

  void SetPoliceRelation(float value) { factions->FindPlayerRelations(Faction::Police).RelationValue = value; }
  // Past the deferred start: the graphs are read and the first spawning round has run.
  void Start() { Seconds(2.1f); }
  // Start() runs 2.1 s, or 105 steps, just past the first spawning attempt at 2 s. Later attempts
  // follow one second apart, and the waits in the tests are chosen by that rhythm.
  void Seconds(float s) { tw.Seconds(s, 0.02f); }

  // Gives a copy without the empty slots. Callers return cars to the pool while looping over the
  // result, and each return takes an entry out of spawnedVehicle itself.
  std::vector<DrivableVehicle*> Cars() const {
    std::vector<DrivableVehicle*> cars;
    for (const auto& r : manager->spawnedVehicle)
      if (r) cars.push_back(r.Get());
    return cars;
  }
  int CarsWith(const char* prefabName) const {
    int n = 0;
    for (DrivableVehicle* c : Cars()) n += pool->PrefabOf(c->gameObject()) == Proto(prefabName) ? 1 : 0;
    return n;
  }
  // Null when no car of that prefab is out; callers check the count first or expect the null.
  DrivableVehicle* FirstCar(const char* prefabName) const {
    for (DrivableVehicle* c : Cars())
      if (pool->PrefabOf(c->gameObject()) == Proto(prefabName)) return c;
    return nullptr;
  }
  // The player's driving controller, lent to the car as the player gets in.
  void PlayerTakes(DrivableVehicle* car) {
    playerController = GameObject::Create("PlayersController")->AddComponent<Game::Vehicle::VehicleController>();
    // This controller is what marks the car as the player's: ClearTraffic and CalmDownCops are
    // expected to leave such a car in place.
    car->controller = playerController;
  }

  // Declared before the world, so it is constructed first and destroyed last, and the world is
  // torn down while it still exists.
  Engine::ScopedPrefs prefs;
  // Members are initialised before the constructor body runs, so the world is there when the body
  // creates its first object.
  Engine::Testing::TestWorld tw;
  PoolManager* pool = nullptr;
  Game::GlobalComponent::SectorManager* sectors = nullptr;
  FactionsManager* factions = nullptr;
  Game::Managers::GameManager* hub = nullptr;
  VehicleDriversWeight* drivers = nullptr;
  GameObject* markers = nullptr;
  TrafficManager* manager = nullptr;
  Game::Vehicle::VehicleController* playerController = nullptr;
  // A RoadLink refers to its end weakly (TargetOf has to lock it), so a list must own the points
  // for as long as the links are followed.
  Graph lanes, sidewalks;
};

// A TEST_F gets one Street as its base. The TrafficCases tests build a Street inside their loop
// instead, so that no cars, counts or caps carry over from one case to the next.
class TrafficSpawning : public ::testing::Test, public Street {};

}  // namespace

TEST_F(TrafficSpawning, FourCarsFillTheCapAndAReturnedOneIsReplacedOnlyThen) {
  Start();
  EXPECT_TRUE(manager->awaked);
  EXPECT_EQ(&TrafficManager::Instance(), manager);
  // With one attempt a second from 2 s on, the fourth car is due at about 5 s; at 8.1 s the cap
  // has already turned further attempts away.
  Seconds(6);
  ASSERT_EQ(Cars().size(), 4u);
  EXPECT_EQ(manager->currentVehicleCount, 4);
  Seconds(3);
  EXPECT_EQ(Cars().size(), 4u);
  // An entry from the middle of the list, so the removal is not merely that of the last one.
  DrivableVehicle* gone = Cars()[1];
  ASSERT_TRUE(pool->ReturnToPool(gone->gameObject()));
  EXPECT_EQ(manager->currentVehicleCount, 3);
  EXPECT_EQ(Cars().size(), 3u);
  // Long enough to contain at least one attempt, wherever in the second the car was returned.
  Seconds(1.5f);
  EXPECT_EQ(Cars().size(), 4u);
  EXPECT_EQ(manager->currentVehicleCount, 4);
  // Each civilian car has its traffic driver on a lane of the graph and a seated figure.
  for (DrivableVehicle* car : Cars()) {
    auto* driver = car->GetComponentInChildren<TrafficDriver>();
    ASSERT_NE(driver, nullptr);
    EXPECT_TRUE(driver->IsControlled);
    EXPECT_TRUE(driver->fromPoint == lanes.points[0] || driver->fromPoint == lanes.points[1]);
    // Both points of the graph have LineCount 2, so the lane can only be 1 or 2.
    EXPECT_GE(driver->line, 1);
    EXPECT_LE(driver->line, 2);
    ASSERT_NE(car->DummyDriver.Get(), nullptr);
    EXPECT_EQ(car->GetVehicleStatus()->Faction, Faction::Civilian);
    EXPECT_TRUE(car->transform()->IsChildOf(manager->transform()));
  }
  EXPECT_EQ(tw.log().Count(LogLevel::Error), 0);
}

TEST(TrafficCases, APointNearerTheViewerThanTheSectorSizeIsNeverUsed) {
  struct Case {
    const char* name;
    Vector3 shift;
    std::size_t cars;
  };
  // (120, 130) is 177 m from the viewer; shifted by (-100, -110) the points lie 20 to 71 m away.
  const Case cases[] = {{"far", {0, 0, 0}, 2}, {"near", {-100, 0, -110}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Street f;
    f.lanes = FarLanes(c.shift);
    // Has to happen before Start(), during which the manager reads the graph.
    f.manager->roadPointsList = f.lanes.points;
    f.manager->MaxCountVehicles = 2;
    f.Start();
    f.Seconds(4);
    EXPECT_EQ(f.Cars().size(), c.cars);
  }
}

TEST(TrafficCases, PoliceStarsAllowCopsPerStarCarsEachListedOnceWithTheHub) {
  struct Case {
    float relation;
    int police;
  };
  // -3 is one star: with two cars a star, two police cars; -1.9 is no star.
  for (const Case& c : {Case{-3, 2}, Case{-1.9f, 0}}) {
    SCOPED_TRACE(c.relation);
    Street f;
    // The police cap is stars times CopsPerStar: one star at -3 gives 1 * 2 = 2 cars, and no star
    // gives 0.
    f.manager->CopsPerStar = 2;
    f.manager->MaxCountVehicles = 10;
    f.SetPoliceRelation(c.relation);
    f.Start();
    f.Seconds(6);
    EXPECT_EQ(f.CarsWith("CopCar"), c.police);
    EXPECT_EQ(f.manager->currentCopsVehicleCount, c.police);
    EXPECT_EQ(f.manager->maxCopsVehicle, c.police);
    EXPECT_EQ(f.hub->policeVehicles.size(), static_cast<std::size_t>(c.police));
    // Without a star there is no police car whose autopilot could be examined.
    if (c.police == 0) continue;
    DrivableVehicle* cop = f.FirstCar("CopCar");
    auto* autopilot = cop->GetComponentInChildren<Autopilot>();
    ASSERT_NE(autopilot, nullptr);
    EXPECT_TRUE(autopilot->isWorking);
    EXPECT_EQ(autopilot->tactic, Autopilot::Tactic::Chase);
    // The same car lent again is not listed a second time.
    f.pool->ReturnToPool(cop->gameObject());
    EXPECT_EQ(f.manager->currentCopsVehicleCount, c.police - 1);
    // The autopilot can still be read after the return, since the pool keeps its objects instead
    // of destroying them.
    EXPECT_EQ(autopilot->deInitCount, 1);
    f.Seconds(3);
    EXPECT_EQ(f.manager->currentCopsVehicleCount, c.police);
    // The hub keeps a returned car listed, so a second lending must not append it again; the size
    // would then be 3.
    EXPECT_EQ(f.hub->policeVehicles.size(), static_cast<std::size_t>(c.police));
  }
}

TEST_F(TrafficSpawning, AfterThePoliceCapNoCopSpawnsUntilTheCooldownHasRun) {
  // With 2.5 s the attempts fall out as follows: 2 s is too early, 3 s brings the police car and
  // starts a new wait until 5.5 s, 4 s and 5 s give civilians, and 6 s gives the next police car.
  manager->CopsSpawnCooldown = 2.5f;
  // The star lowers this to 5 at the second check, which still leaves room for the three sedans
  // and one police car that follow.
  manager->MaxCountVehicles = 10;
  SetPoliceRelation(-3);
  // The cooldown counts from the start of the game too: the first attempt, at 2 s, is a civilian.
  Start();
  EXPECT_EQ(CarsWith("CopCar"), 0);
  EXPECT_EQ(CarsWith("Sedan"), 1);
  Seconds(1);
  ASSERT_EQ(CarsWith("CopCar"), 1);
  // The moment the police cap was reached, from which the next cooldown is measured.
  const float capped = manager->lastCopsSpawnTime;
  EXPECT_GT(capped, 2.5f);
  pool->ReturnToPool(FirstCar("CopCar")->gameObject());
  EXPECT_EQ(manager->currentCopsVehicleCount, 0);
  // Below the cap again, but within the cooldown: civilians.
  Seconds(2.4f);
  EXPECT_EQ(CarsWith("CopCar"), 0);
  EXPECT_EQ(CarsWith("Sedan"), 3);
  Seconds(1);
  EXPECT_EQ(CarsWith("CopCar"), 1);
  EXPECT_GE(manager->lastCopsSpawnTime, capped + manager->CopsSpawnCooldown);
  // One star raised both caps to 5 at the second check.
  EXPECT_EQ(manager->MaxCountVehicles, 5);
}

TEST_F(TrafficSpawning, TheTransformerCapFollowsTheLevelInThirdsOfAMultipleOfThree) {
  auto* info = GameObject::Create("PlayerInfoManager")->AddComponent<Game::Character::PlayerInfoManager>();
  ASSERT_NE(info, nullptr);
  // Not a multiple of three on purpose: Start() brings 7 down to 6, so that a third is a whole
  // number, here 2.
  manager->TransformersMaxCountOnHighLevel = 7;
  Start();
  EXPECT_EQ(manager->TransformersMaxCountOnHighLevel, 6);
  struct Case {
    int level;
    int cap;
  };
  // The levels sit on both sides of each step. Up to 8 one third of 6 is allowed, from 9 two
  // thirds, and from 17 all 6.
  for (const Case& c : {Case{1, 2}, Case{8, 2}, Case{9, 4}, Case{16, 4}, Case{17, 6}, Case{40, 6}}) {
    Game::Character::PlayerInfoManager::SetLevel(c.level);
    EXPECT_EQ(manager->TransformersMaxCount(), c.cap) << c.level;
  }
  // The setter rounds down in the same way as the start does: 11 becomes 9.
  manager->TransformersMaxCount(11);
  EXPECT_EQ(manager->TransformersMaxCountOnHighLevel, 9);
}

TEST_F(TrafficSpawning, InAFastSpawnAreaTransformersAreConsideredOnEveryAttempt) {
  auto* zone = GameObject::Create("Fast spawn area");
  // The zone and the player are both created at the origin, so the sphere overlaps the trigger box
  // from the first step.
  zone->AddComponent<Engine::BoxCollider>()->SetSize({10, 4, 10});
  zone->GetComponent<Engine::BoxCollider>()->SetIsTrigger(true);
  zone->AddComponent<FastSpawnArea>();
  auto* player = GameObject::Create("Hero");
  player->SetTag("Player");
  player->AddComponent<Engine::Rigidbody>()->SetIsKinematic(true);
  player->AddComponent<Engine::SphereCollider>();
  manager->TransformersMaxCountOnHighLevel = 9;  // three below level 9
  // Two more than the transformer cap of 3, so the last two attempts show that sedans fill up what
  // transformers may not.
  manager->MaxCountVehicles = 5;
  Start();
  Seconds(5);
  EXPECT_TRUE(FastSpawnArea::PlayerInArea());
  EXPECT_EQ(manager->TransformerSpawnCooldown, 1);
  EXPECT_EQ(CarsWith("TransformerCar"), 3);
  EXPECT_EQ(manager->currentTransformersCount, 3);
  EXPECT_EQ(CarsWith("Sedan"), 2);
  DrivableVehicle* transformer = FirstCar("TransformerCar");
  EXPECT_EQ(transformer->GetVehicleStatus()->Faction, Faction::Transformer);
  EXPECT_EQ(transformer->GetVehicleStatus()->Health.Max, 700);
  // A transformer car carries no seated figure, unlike the civilian cars.
  EXPECT_EQ(transformer->DummyDriver.Get(), nullptr);

  // Out of the area the scene's cooldown (none) comes back, and transformers are not considered.
  Engine::Destroy(player);
  Seconds(1.5f);
  EXPECT_FALSE(FastSpawnArea::PlayerInArea());
  pool->ReturnToPool(transformer->gameObject());
  EXPECT_EQ(manager->currentTransformersCount, 2);
  // The returned transformer freed one slot. With the cooldown back at 0 a sedan takes it, giving
  // 2 transformers and 3 sedans.
  Seconds(1.5f);
  EXPECT_EQ(manager->TransformerSpawnCooldown, 0);
  EXPECT_EQ(CarsWith("TransformerCar"), 2);
  EXPECT_EQ(CarsWith("Sedan"), 3);
}

TEST(TrafficCases, AnEmptyArrayOfTheKindDrawnSpawnsNothingThisTime) {
  struct Case {
    const char* name;
    std::function<void(Street&)> setUp;
  };
  const Case cases[] = {
      {"no civilian cars", [](Street& f) { f.manager->VehiclesPrefab.clear(); }},
      {"no police cars",
       [](Street& f) {
         // Both arrays are emptied, because an attempt that does not draw a police car would
         // otherwise put a sedan on the road.
         f.manager->CopVehiclesPrefab.clear();
         f.manager->VehiclesPrefab.clear();
         f.SetPoliceRelation(-3);
       }},
      {"no transformer cars",
       [](Street& f) {
         // Sedans remain available here, so zero cars shows that a drawn transformer is not
         // replaced by a civilian car when its array is empty.
         f.manager->TransformerVehiclesPrefab.clear();
         f.manager->TransformerSpawnCooldown = 1;  // considered once a second has passed
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Street f;
    c.setUp(f);
    f.Start();
    f.Seconds(3);
    EXPECT_EQ(f.Cars().size(), 0u);
    EXPECT_EQ(f.manager->currentVehicleCount, 0);
    // A direct call reports 0 as well, so the empty result does not hang on the timing of the
    // attempts.
    EXPECT_EQ(f.manager->SpawnVehicleAtPoint(f.lanes.points[0]), 0);
  }
}

TEST(TrafficCases, ThePoliceStarsOfThePreviousCheckSetBothCapsAndAreNeverRestored) {
  struct Case {
    int stars;
    int caps;
    const char* logged;
  };
  // All rows begin with caps of 9. Counts of 5, 3 and 1 set new caps and log a text, while 2 and 4
  // leave the caps at 9 and log nothing.
  const Case cases[] = {{5, 6, "Police Stars: 5"},
                        {3, 5, "Police Stars: 1"},
                        {1, 5, "Police Stars: 0"},
                        {2, 9, nullptr},
                        {4, 9, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stars);
    Street f;
    f.manager->MaxCountVehicles = f.manager->MaxCountPedestrians = 9;
    // Stands for the result of an earlier check. Start() is not called, so only the direct calls
    // below can change the caps.
    f.manager->currStarsCount = c.stars;
    // The call works on the stored count first and then overwrites it with the present one, 0.
    EXPECT_FALSE(f.manager->CheckCopsSpawn());  // no stars now
    EXPECT_EQ(f.manager->MaxCountVehicles, c.caps);
    EXPECT_EQ(f.manager->MaxCountPedestrians, c.caps);
    EXPECT_EQ(f.manager->currStarsCount, 0);
    if (c.logged) {
      EXPECT_TRUE(f.tw.log().Contains(c.logged));
    }
    // Now the stored count is 0, and the caps keep the value from the first call instead of going
    // back to 9.
    f.manager->CheckCopsSpawn();
    EXPECT_EQ(f.manager->MaxCountVehicles, c.caps);
  }
}

TEST_F(TrafficSpawning, DisallowingSpawnClearsEverythingAndWarnsAtMostTwiceASecond) {
  manager->MaxCountPedestrians = 2;
  Start();
  Seconds(3);
  ASSERT_EQ(Cars().size(), 4u);
  ASSERT_EQ(manager->spawnedNpcs.size(), 2u);
  manager->AllowSpawnTraffic(false);
  EXPECT_TRUE(manager->spawnedVehicle.empty());
  EXPECT_TRUE(manager->spawnedNpcs.empty());
  EXPECT_EQ(manager->Counts(), (TrafficCounts{0, 0, 0}));
  // Counted after the clearing, so that only warnings from the following five seconds enter the
  // difference.
  const int before = tw.log().Count(LogLevel::Warning);
  Seconds(5);
  EXPECT_TRUE(manager->spawnedVehicle.empty());
  EXPECT_TRUE(manager->spawnedNpcs.empty());
  const int warnings = tw.log().Count(LogLevel::Warning) - before;
  // Two a second over 5 s make 10; the margin of 2 on either side allows for where the period
  // begins.
  EXPECT_GE(warnings, 8);
  EXPECT_LE(warnings, 12);
  EXPECT_TRUE(tw.log().Contains(LogLevel::Warning,
                                "[TrafficManager] Traffic spawning is disabled (isAllowedSpawnTraffic = false)"));
  manager->AllowSpawnTraffic(true);
  Seconds(2);
  EXPECT_FALSE(manager->spawnedVehicle.empty());
}

TEST_F(TrafficSpawning, PedestriansWalkTheirSidewalkLaneAndLeaveOutsideTheActiveSectors) {
  manager->MaxCountPedestrians = 1;
  manager->MaxCountVehicles = 0;
  Start();
  ASSERT_EQ(manager->spawnedNpcs.size(), 1u);
  BaseNPC* npc = manager->spawnedNpcs[0].Get();
  EXPECT_EQ(npc->CurrentControllerType(), BaseNPC::NPCControllerType::Pedestrian);
  auto* walker = dynamic_cast<Game::Character::PedestrianHumanoidController*>(npc->CurrentController());
  ASSERT_NE(walker, nullptr);
  EXPECT_TRUE(walker->currentFromPoint == sidewalks.points[0] || walker->currentFromPoint == sidewalks.points[1]);
  const Vector3 from = npc->transform()->Position();
  Seconds(2);
  EXPECT_GT(Vector3::Distance(from, npc->transform()->Position()), 1.0f);
  EXPECT_EQ(manager->currentPedestrianCount, 1);

  // The south-west corner, sector 0, far from the viewer's sector 55.
  npc->transform()->SetPosition({-450, 0, -450});
  Seconds(1.5f);
  // The slot may be gone or already hold another pedestrian; what matters is that this one is no
  // longer in it.
  EXPECT_TRUE(manager->spawnedNpcs.empty() || manager->spawnedNpcs[0].Get() != npc);
  // He is back in the pool, inactive but not destroyed, so the pointer may still be read.
  EXPECT_FALSE(npc->gameObject()->ActiveSelf());
}

// Every way a spawned thing leaves brings the counts back to where they were; the player's car
// stays, slot and all, until it leaves by another way.
TEST(TrafficCases, CountsComeBackOnEveryWayOut) {
  // In after, the first number is the cars left and the last one the police cars among them.
  struct Case {
    const char* name;
    float policeRelation;
    std::function<void(Street&)> leave;
    TrafficCounts after;
  };
  const Case cases[] = {
      {"the traffic driver hands its car back",
       0,
       [](Street& f) {
         for (DrivableVehicle* c : f.Cars()) c->GetComponentInChildren<TrafficDriver>()->DestroyVehicle();
       },
       {0, 0, 0}},
      {"a parked body outside the active sectors",
       0,
       [](Street& f) {
         for (DrivableVehicle* c : f.Cars()) {
           // VerySlowUpdate is called by hand right after the move, so the case does not wait for
           // its turn in the world's own updates.
           c->transform()->SetPosition({-450, 0, -450});
           c->VerySlowUpdate();
         }
       },
       {0, 0, 0}},
      {"the pool takes the cars",
       -3,
       [](Street& f) {
         for (DrivableVehicle* c : f.Cars()) f.pool->ReturnToPool(c->gameObject());
       },
       {0, 0, 0}},
      {"the traffic is cleared", -3, [](Street& f) { f.manager->ClearTraffic(); }, {0, 0, 0}},
      {"the traffic is cleared while the player drives a cop car",
       -3,
       [](Street& f) {
         // The car must be the player's before the clearing starts. The sedan goes and the police
         // car stays, which leaves {1, 0, 1}.
         f.PlayerTakes(f.FirstCar("CopCar"));
         f.manager->ClearTraffic();
       },
       {1, 0, 1}},
      {"the police calm down", -3, [](Street& f) { f.manager->CalmDownCops(); }, {1, 0, 0}},
      {"the police calm down while the player drives a cop car",
       -3,
       [](Street& f) {
         // Calming down removes only police cars, and this one is the player's, so the sedan and
         // the police car both remain: {2, 0, 1}.
         f.PlayerTakes(f.FirstCar("CopCar"));
         f.manager->CalmDownCops();
       },
       {2, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Street f;
    f.manager->MaxCountVehicles = 2;
    // One star then allows one police car, so cases at -3 start with one police car and one sedan.
    f.manager->CopsPerStar = 1;
    // A star raises the pedestrian cap too; pedestrians' ways out are tested on their own.
    f.manager->CiviliansWeightPoints = nullptr;
    f.SetPoliceRelation(c.policeRelation);
    f.Start();
    // The attempts at 2 s and 3 s fall within these 3.6 s. The star lifts the cap to 5 at the
    // second check, so a wait past 4 s could let a third car in and break the next assertion.
    f.Seconds(1.5f);
    ASSERT_EQ(f.Cars().size(), 2u);
    ASSERT_EQ(f.manager->currentCopsVehicleCount, c.policeRelation < 0 ? 1 : 0);
    c.leave(f);
    EXPECT_EQ(f.manager->Counts(), c.after);
    EXPECT_EQ(f.Cars().size(), static_cast<std::size_t>(c.after.cars));
    // What stayed leaves through the pool at last, and then nothing is counted.
    f.manager->AllowSpawnTraffic(false);
    for (DrivableVehicle* car : f.Cars()) f.pool->ReturnToPool(car->gameObject());
    EXPECT_EQ(f.manager->Counts(), (TrafficCounts{0, 0, 0}));
    if (f.playerController) {
      // The player's police car kept its autopilot until the pool took the car.
      EXPECT_EQ(f.FirstCar("CopCar"), nullptr);
    }
  }
}

TEST_F(TrafficSpawning, ACarsReturnReleasesTheDriverThenTheFigureThenLeavesTheList) {
  manager->MaxCountVehicles = 1;
  Start();
  ASSERT_EQ(Cars().size(), 1u);
  DrivableVehicle* car = Cars()[0];
  // Driver and figure are fetched while they still belong to the car, because the return takes
  // them away from it.
  auto* driver = car->GetComponentInChildren<TrafficDriver>();
  DummyDriver* figure = car->DummyDriver.Get();
  ASSERT_TRUE(driver && figure);
  std::vector<std::string> order;
  // Looks at the manager's list at the moment of the call, so each event below records the state
  // it was run in.
  auto listed = [this, car] {
    return std::any_of(manager->spawnedVehicle.begin(), manager->spawnedVehicle.end(),
                       [car](const auto& r) { return r.Get() == car; });
  };
  // Each entry notes who is leaving, whether the car is still listed, and whether the other
  // occupant is still in place.
  pool->AddBeforeReturnEvent(driver->gameObject(), PoolEvent([&](GameObject*) {
                               order.push_back(std::string("driver") + (listed() ? " listed" : "") +
                                               (figure->transform()->IsChildOf(car->transform()) ? " figure" : ""));
                             }));
  pool->AddBeforeReturnEvent(figure->gameObject(), PoolEvent([&](GameObject*) {
                               order.push_back(std::string("figure") + (listed() ? " listed" : "") +
                                               (driver->gameObject()->ActiveSelf() ? " driver" : ""));
                             }));
  pool->ReturnToPool(car->gameObject());
  // At the driver's turn the figure still sits in the car. At the figure's turn the driver is
  // already inactive, and the car is listed throughout both.
  EXPECT_EQ(order, (std::vector<std::string>{"driver listed figure", "figure listed"}));
  EXPECT_FALSE(listed());
  EXPECT_FALSE(driver->IsControlled);
  EXPECT_EQ(figure->initedDriverModel.Get(), nullptr);
  // The faction came with the figure and must go with it, or the next user of the pooled car would
  // inherit Civilian.
  EXPECT_EQ(car->GetVehicleStatus()->Faction, Faction::NoneFaction);
  EXPECT_EQ(manager->currentVehicleCount, 0);
}

TEST_F(TrafficSpawning, ARaceCarTakesItsTemplatesTagBackAndAFinishedRacerGetsATrafficDriver) {
  Start();
  // Ordinary traffic is cleared and switched off, so the race car is the only one counted.
  // Spawning it directly works all the same.
  manager->AllowSpawnTraffic(false);
  DrivableVehicle* racer = manager->SpawnConcreteVehicleForRace(Proto("Sedan")->GetComponent<DrivableVehicle>(),
                                                                {130, 0, 130}, "Racer", true);
  ASSERT_NE(racer, nullptr);
  EXPECT_TRUE(racer->gameObject()->CompareTag("Racer"));
  EXPECT_EQ(manager->currentVehicleCount, 1);
  EXPECT_EQ(racer->GetVehicleStatus()->Faction, Faction::Civilian);
  // A racer outside the active sectors is not removed.
  racer->transform()->SetPosition({-450, 0, -450});
  racer->VerySlowUpdate();
  EXPECT_TRUE(racer->gameObject()->ActiveSelf());
  // Back in the sector of the lane graph, since the traffic driver added below is expected to have
  // a point to drive to.
  racer->transform()->SetPosition({130, 0, 130});

  manager->AddAutopilotForRacer(racer, {}, 3);
  auto* autopilot = racer->GetComponentInChildren<Autopilot>();
  ASSERT_NE(autopilot, nullptr);
  EXPECT_EQ(autopilot->tactic, Autopilot::Tactic::Race);
  EXPECT_EQ(autopilot->laps, 3);
  manager->AddTrafficDriverForVehicle(racer);
  auto* driver = racer->GetComponentInChildren<TrafficDriver>();
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(driver->line, 1);
  EXPECT_NE(driver->toPoint, nullptr);

  pool->ReturnToPool(racer->gameObject());
  EXPECT_EQ(manager->currentVehicleCount, 0);
  // Swapping the autopilot for a traffic driver and then returning the car must release the
  // autopilot once in total, not once for each step.
  EXPECT_EQ(autopilot->deInitCount, 1);
  EXPECT_FALSE(driver->IsControlled);
  // The pooled object is lent again later, so the race tag must not stay on it.
  EXPECT_FALSE(racer->gameObject()->CompareTag("Racer"));
}

TEST(TrafficWithoutAManager, InstanceThrowsTheFixedTextAndAParkedBodyStaysWithoutSectors) {
  Engine::Testing::TestWorld tw;
  try {
    TrafficManager::Instance();
    FAIL() << "no manager";
  } catch (const Engine::NotInitializedError& e) {
    EXPECT_STREQ(e.what(), "TrafficManager is not initialized");
  }
  RegisterTemplates();
  auto* pool = GameObject::Create("PoolManager")->AddComponent<PoolManager>();
  // The car stands in sector 0, which would be outside the active sectors if a sector manager
  // existed.
  auto* car = pool->GetFromPool(Proto("Sedan")->GetComponent<DrivableVehicle>(), {-450, 0, -450},
                                Engine::Quaternion::Identity());
  ASSERT_NE(car, nullptr);
  // With no sector manager nothing can tell whether the place is active, and the car is left
  // alone.
  car->VerySlowUpdate();
  EXPECT_TRUE(car->gameObject()->ActiveSelf());
  CitySectors();
  // The same call on the same car now removes it; the sector manager created in between is the
  // only difference.
  car->VerySlowUpdate();
  EXPECT_FALSE(car->gameObject()->ActiveSelf());
}
