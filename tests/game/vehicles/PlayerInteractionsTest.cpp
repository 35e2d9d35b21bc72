/*
 * Tests the player's side of vehicles through the hub: choosing a vehicle, the checks before
 * entry, the walk or instant seating, getting out, death at the wheel, teleports and the sensor's
 * callbacks. HubWorld extends the shared vehicle world with buttons, ragdolls, cameras and further
 * vehicle kinds. A typical case prepares a vehicle with Chosen or SeatAt, makes one call on the
 * hub, moves time on with Steps or Frames, and reads the hub, player, vehicle, camera and log.
 * Table-driven tests build a new world per case, so that one case's state does not reach the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/templates/Ragdolls.h"
#include "engine/core/Templates.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/storage/DataFolder.h"
#include "engine/ui/Selectable.h"
#include "game/ads/RewardedVideoCheck.h"
#include "game/camera/CameraManager.h"
#include "game/camera/config/DefaultConfigs.h"
#include "game/camera/modes/CameraMode.h"
#include "game/camera/modes/DeadCameraMode.h"
#include "game/characters/player/PlayerDieManager.h"
#include "game/characters/ragdolls/RagdollWakeUper.h"
#include "game/characters/sensors/CharacterSensor.h"
#include "game/characters/sensors/WaterSensor.h"
#include "game/city/population/TalkingObject.h"
#include "game/foundation/managers/GameManager.h"
#include "game/ui/controls/ControlPanel.h"
#include "game/ui/controls/Controls.h"
#include "game/vehicles/Boat.h"
#include "game/vehicles/TrainSpecific.h"
#include "game/vehicles/controllers/VehicleController.h"
#include "game/vehicles/standins/VehicleKinds.h"
#include "game/vehicles/standins/VehicleStandIns.h"
#include "game/weapons/RangedWeapon.h"
#include "game/weapons/SuperKick.h"
#include "tests/game/vehicles/VehicleTestSupport.h"
#include "tests/support/TempDir.h"

using namespace Engine;
using namespace Game::Vehicle;
using namespace Game::Vehicle::Testing;
using Game::Character::CameraManager;
using Game::Character::CameraMode;
using Game::Character::PlayerInteractionsManager;
namespace Modes = Game::Character::Modes;

namespace {

// A camera mode that records the parameter modes it is given.
class RecordingMode : public CameraMode {
 public:
  // Changeable, so one class can serve both as the on-foot start mode and, once HubWorld sets
  // ThirdPersonVehicle, as the driving mode.
  Modes::Type type = Modes::Type::ThirdPerson;
  // Kept in the order of the requests, so back() is the latest one. A test that cares about a
  // single action clears the list first.
  std::vector<std::string> configs;
  Modes::Type Type() const override { return type; }
  void SetCameraConfigMode(const std::string& m) override { configs.push_back(m); }
  void GameUpdate() override {}
};

// The kinds that have no stand-in body of their own yet.
template <VehicleType Kind>
class KindBody : public DrivableVehicle {
 public:
  VehicleType GetVehicleType() const override { return Kind; }
};

// Registers a template that is the ordinary car with its body component swapped for Body. The name
// given here is the one Lend later looks up, so the two must match.
template <class Body>
void RegisterKind(World& world, const char* name) {
  world.RegisterTemplate(
      name, [] { return Content::BuildCarWithBody([](GameObject* go) { return go->AddComponent<Body>(); }); });
}

// The vehicle world with the player's ragdoll, the hub's buttons, a camera with a start mode and a
// dead mode, and every kind built on the car template.
class HubWorld : public VehicleWorld {
 public:
  HubWorld() {
    DataFolder::SetPath(dir.Path());
    // The templates have to be registered before the wake-up prototype is looked up by name two
    // lines below.
    Content::RegisterRagdollTemplates(world());
    player->Ragdoll = Content::BuildHumanoidRagdoll("HeroRagdoll");
    player->RagdollWakeUper = Templates::Prototype(Content::kRagdollWakeUperTemplate);
    in = GameObject::Create("GetIn");
    out = GameObject::Create("GetOut");
    // Both buttons start hidden, so a test that later finds one showing knows that the hub
    // switched it on.
    in->SetActive(false);
    out->SetActive(false);
    hub->GetInVehicleButton = in;
    hub->GetOutVehicleButton = out;
    game = GameObject::Create("GameManager")->AddComponent<Game::Managers::GameManager>();
    auto* rig = GameObject::Create("Rig");
    start = GameObject::Create("Start", rig->transform())->AddComponent<RecordingMode>();
    vehicleMode = GameObject::Create("Vehicle", rig->transform())->AddComponent<RecordingMode>();
    // Without its own type this mode could not be told from the start mode. The round-trip test
    // expects the camera to be in this one while the player drives.
    vehicleMode->type = Modes::Type::ThirdPersonVehicle;
    GameObject* deadObject = GameObject::Create("Dead", rig->transform());
    // The config goes on the object before the mode that shares it, so it is already there when
    // the mode is added.
    deadObject->AddComponent<Game::Character::DeadConfig>();
    dead = deadObject->AddComponent<Game::Character::DeadCameraMode>();
    GameObject* camera = GameObject::Create("Main Camera", rig->transform());
    camera->AddComponent<Camera>();
    cameras = camera->AddComponent<CameraManager>();
    // Set before the first step below, so the manager has its start mode when the simulation
    // begins to run. The get-out tests expect the camera to come back to this mode.
    cameras->ActivateModeOnStart = start;
    RegisterKind<DrivableMotorcycle>(world(), "Moto");
    RegisterKind<DrivableHelicopter>(world(), "Copter");
    RegisterKind<KindBody<VehicleType::Bicycle>>(world(), "Bike");
    RegisterKind<KindBody<VehicleType::Tank>>(world(), "Tank");
    RegisterKind<KindBody<VehicleType::Mech>>(world(), "Mech");
    Steps(1);
  }
  ~HubWorld() {
    // The kick flag is static and outlives the world. Left set, it would fail the entry check in
    // whichever test runs next.
    Game::Weapons::SuperKick::isInKickState = false;
    DataFolder::SetPath({});
  }

  // Takes the vehicle from the pool by its template name and returns null if the pool yields no
  // object. Unlike Chosen, it neither steps the world nor tells the hub about the vehicle.
  DrivableVehicle* Lend(const char* kind, Vector3 at = {}, Quaternion rotation = Quaternion::Identity()) {
    GameObject* go =
        Game::GlobalComponent::PoolManager::Instance().GetFromPool(Templates::Prototype(kind), at, rotation);
    return go ? go->GetComponent<DrivableVehicle>() : nullptr;
  }
  // Chosen by the player's hub, with the player standing at the vehicle's right.
  DrivableVehicle* Chosen(const char* kind) {
    DrivableVehicle* v = std::string(kind) == "Car" ? LendCar() : Lend(kind);
    // The vehicle gets two steps before the player is placed and the hub is pointed at it. Writing
    // LastDrivableVehicle directly skips the nearest-vehicle scan, so tests of entry do not depend
    // on it.
    Steps(2);
    hero->transform()->SetPosition({3, 0, 0});
    hub->LastDrivableVehicle = v;
    return v;
  }
  void Wall(float x) {
    GameObject* go = GameObject::Create("Wall");
    go->SetLayer(Content::Layer::SimpleStaticObject);
    // The box is centred at height 1 and is 0.2 wide, 3 high and 6 long. Wall(-1.3f) therefore
    // fills x from -1.4 to -1.2, y from -0.5 to 2.5 and z from -3 to 3, which blocks the left door
    // of a car at the origin.
    go->transform()->SetPosition({x, 1, 0});
    go->AddComponent<BoxCollider>()->SetSize({0.2f, 3, 6});
  }
  // Seated at once, then moving at that speed.
  void SeatAt(DrivableVehicle* v, float metresPerSecond) {
    hub->InstantEnterVehicle(v);
    Steps(2);
    // The speed is set last, and callers act on the hub without stepping again. That way a value
    // right at a limit, such as 14.9 against 15, reaches the hub unchanged by the physics.
    v->GetMainRigidbody()->SetVelocity({0, 0, metresPerSecond});
  }
  bool Has(const std::string& line) { return log().Contains(LogLevel::Info, line); }
  // Both halves are needed: a ragdoll has to exist and the player's own object has to be switched
  // off in its favour.
  bool Lying() const { return player->CurrentRagdoll() != nullptr && !hero->ActiveSelf(); }
  // Also false when there is no ragdoll at all, so it proves a ragdoll that stays down only
  // together with Lying.
  bool RagdollWakes() const {
    GameObject* ragdoll = player->CurrentRagdoll();
    auto* wake = ragdoll ? ragdoll->GetComponentInChildren<Game::Character::RagdollWakeUper>() : nullptr;
    return wake && wake->Enabled();
  }
  // Looks the panel up by name and does not check the result, so it needs a Controls object with a
  // Character child in the scene.
  int SubPanel() const {
    auto* panel = controlsRoot()->transform()->Find("Character")->GetComponent<Game::UI::SubPanelsController>();
    return panel->currentPanelIndex;
  }
  GameObject* controlsRoot() const { return GameObject::Find("Controls"); }

  // Members are destroyed after the destructor's body, so the storage path is dropped while this
  // folder object still exists.
  TestSupport::TempDir dir;
  GameObject* in = nullptr;
  GameObject* out = nullptr;
  Game::Managers::GameManager* game = nullptr;
  RecordingMode* start = nullptr;
  RecordingMode* vehicleMode = nullptr;
  Game::Character::DeadCameraMode* dead = nullptr;
  CameraManager* cameras = nullptr;
};

}  // namespace

// ---- the gate

TEST(PlayerHub, EachFailedCheckOfTheGateLogsItsValueAndChangesNothing) {
  // Each case spoils one condition through fail, and line is the log entry that names the
  // condition. Entries that begin with an exclamation mark log the negated value, so a failed
  // check reads true in every row: AnimOnGround set to false is logged as
  // "!animationController.AnimOnGround true".
  struct Case {
    const char* what;
    void (*fail)(HubWorld&, DrivableVehicle*);
    const char* line;
  };
  const Case cases[] = {
      {"seat blend",
       [](HubWorld& w, DrivableVehicle*) { w.player->GetComponent<::AnimationController>()->tweakStart = true; },
       "animationController.tweakStart true"},
      {"in a vehicle", [](HubWorld& w, DrivableVehicle*) { w.hub->inVehicle = true; }, "inVehicle true"},
      {"moving to the seat", [](HubWorld& w, DrivableVehicle*) { w.hub->MovePlayerToVehicle = true; },
       "MovePlayerToVehicle true"},
      {"too fast",
       [](HubWorld&, DrivableVehicle* v) {
         // At 25 m/s the car refuses entry through IsAbleToEnter, which makes the negated check
         // read true.
         v->GetMainRigidbody()->SetVelocity({0, 0, 25});
       },
       "!LastDrivableVehicle.IsAbleToEnter() true"},
      {"super kick", [](HubWorld&, DrivableVehicle*) { Game::Weapons::SuperKick::isInKickState = true; },
       "SuperKick.isInKickState true"},
      {"in the air",
       [](HubWorld& w, DrivableVehicle*) { w.player->GetComponent<::AnimationController>()->AnimOnGround = false; },
       "!animationController.AnimOnGround true"},
      {"player off", [](HubWorld& w, DrivableVehicle*) { w.player->SetEnabled(false); },
       "!Player.isActiveAndEnabled true"},
  };
  for (const Case& c : cases) {
    HubWorld w;
    DrivableVehicle* car = w.Chosen("Car");
    c.fail(w, car);
    // One case sets inVehicle itself, so the later check compares with the value before the call
    // instead of expecting false.
    const bool wasIn = w.hub->inVehicle;
    w.hub->GetIntoVehicle();
    EXPECT_TRUE(w.Has("Non Rewarded vehicle")) << c.what;
    EXPECT_TRUE(w.Has(c.line)) << c.what;
    EXPECT_TRUE(w.Has("LastDrivableVehicle Car(Clone)")) << c.what;
    // Every other check reads false.
    for (const char* other : {"animationController.tweakStart ", "inVehicle ", "MovePlayerToVehicle ",
                              "!LastDrivableVehicle.IsAbleToEnter() ", "SuperKick.isInKickState ",
                              "!animationController.AnimOnGround ", "!Player.isActiveAndEnabled "})
      if (std::string(c.line).rfind(other, 0) != 0) {
        // Searching from position 0 matches at the start of the line alone, which leaves out the
        // check this case spoiled. For "too fast" the other six must be logged as false, so the
        // hub logs the whole set and does not stop at the first failure.
        EXPECT_TRUE(w.Has(std::string(other) + "false")) << c.what << other;
      }
    // A refused entry must leave no trace: no walk begun, no obstacle on the car and no controller
    // borrowed.
    EXPECT_FALSE(w.player->MoveToCar) << c.what;
    EXPECT_EQ(w.hub->inVehicle, wasIn) << c.what;
    EXPECT_EQ(car->obstacle.Get(), nullptr) << c.what;
    EXPECT_EQ(car->controller.Get(), nullptr) << c.what;
  }
}

// With no vehicle chosen the call ends before the checks are logged, so neither their lines nor an
// interaction line may appear.
TEST(PlayerHub, WithoutAVehicleTheButtonOnlySaysItIsNotRewarded) {
  HubWorld w;
  w.hub->GetIntoVehicle();
  EXPECT_TRUE(w.Has("Non Rewarded vehicle"));
  EXPECT_FALSE(w.log().Contains("LastDrivableVehicle"));
  EXPECT_FALSE(w.log().Contains("Interaction"));
  EXPECT_FALSE(w.player->MoveToCar);
}

TEST(PlayerHub, ABoatSkipsTheChecksEvenDuringASuperKick) {
  HubWorld w;
  DrivableVehicle* boat = w.Chosen("Car");
  // The body is still the car's; the added Boat component is what makes the hub treat it as a
  // boat. The two conditions spoiled next would each stop a plain car, as the table of failed
  // checks shows.
  boat->gameObject()->AddComponent<Boat>();
  Game::Weapons::SuperKick::isInKickState = true;
  w.player->GetComponent<::AnimationController>()->AnimOnGround = false;
  w.hub->GetIntoVehicle();
  EXPECT_FALSE(w.log().Contains("SuperKick.isInKickState"));
  EXPECT_TRUE(w.Has("Interaction allowed"));
  EXPECT_TRUE(w.hub->inVehicle);
  EXPECT_NE(boat->controller.Get(), nullptr);
}

TEST(PlayerHub, AHelicopterStandingInWaterCannotBeEnteredAndRaisesNoEvent) {
  HubWorld w;
  DrivableVehicle* copter = w.Chosen("Copter");
  auto* water = GameObject::Create("Lake");
  water->SetLayer(Content::Layer::Water);
  water->transform()->SetPosition({0, 1, 0});
  // The box hangs below its object: the object is at height 1, the centre is 1 lower and the
  // height is 2, so the water reaches from -1 up to 1 and surrounds the helicopter at the origin.
  auto* volume = water->AddComponent<BoxCollider>();
  volume->SetSize({20, 2, 20});
  volume->SetCenter({0, -1, 0});
  volume->SetIsTrigger(true);
  // The sensor needs some steps to notice the trigger. The assertion after them makes sure that
  // the refusal below is due to the water.
  w.Steps(3);
  ASSERT_TRUE(copter->WaterSensor->InWater());
  w.hub->GetIntoVehicle();
  EXPECT_FALSE(w.player->MoveToCar);
  EXPECT_EQ(copter->obstacle.Get(), nullptr);
  // Even a get-in forced past the walk raises no event.
  w.hub->InteractionWithVehicle();
  EXPECT_TRUE(w.hub->inVehicle);
  EXPECT_FALSE(w.log().Contains("GetIntoDemo car"));
}

TEST(PlayerHub, ARechargingWeaponKeepsThePlayerOutside) {
  HubWorld w;
  DrivableVehicle* car = w.Chosen("Car");
  w.Wall(-1.3f);  // the door is blocked: the get-in is at once, with no walk
  auto* weapons = w.hero->GetComponent<Game::Weapons::WeaponController>();
  auto* gun = GameObject::Create("Gun", w.hero->transform())->AddComponent<Game::Weapons::RangedWeapon>();
  // The recharge check goes through PlayerManager, so the gun has to be the current weapon of the
  // controller that is handed to it below. The assertion confirms that link before the entry is
  // tried.
  weapons->currentWeapon = gun;
  gun->IsRecharging = true;
  auto* players = Game::Character::PlayerManager::Instance();
  players->WeaponController = weapons;
  ASSERT_TRUE(players->WeaponIsRecharging());
  w.hub->GetIntoVehicle();
  // The entry passes the first checks and is turned down at the interaction itself, so the player
  // must still have no parent and the car no controller.
  EXPECT_TRUE(w.Has("Interaction not allowed"));
  EXPECT_FALSE(w.hub->inVehicle);
  EXPECT_EQ(w.hero->transform()->Parent(), nullptr);
  EXPECT_EQ(car->controller.Get(), nullptr);
}

TEST(PlayerHub, ARewardedVehicleIsEnteredOfflineByASecondPressOfTheButton) {
  HubWorld w;
  DrivableVehicle* car = w.Chosen("Car");
  // With the door blocked the player is seated at once, so inVehicle can be checked without
  // waiting for a walk.
  w.Wall(-1.3f);
  auto* check = car->gameObject()->AddComponent<Game::Ads::RewardedVideoCheck>();
  auto* button = w.in->AddComponent<Button>();
  w.game->getinBtn = button;
  GameObject* label = GameObject::Create("AdLabel");
  w.game->getInBtnAdText = label;
  PlayerInteractionsManager* hub = w.hub;
  // This listener closes the loop. Offline, the hub marks the check as rewarded and presses this
  // button, which calls GetIntoVehicle again, now on the ordinary path. That is why the single
  // call below logs both kinds of entry and ends with the player seated.
  button->onClick.Add([hub] { hub->GetIntoVehicle(); });
  // Offered: the label says it costs an ad.
  w.hub->nearestVehicles = {car};
  // The list is filled by hand in place of the sensor. The car is about 3 m from the player,
  // within reach of the scan, so the scan offers it and shows the ad label.
  w.hub->ChooseNearestVehicle();
  EXPECT_TRUE(label->ActiveSelf());
  EXPECT_TRUE(w.in->ActiveSelf());
  w.hub->GetIntoVehicle();
  EXPECT_TRUE(w.Has("Rewarded vehicle"));
  EXPECT_TRUE(w.Has("Internet not avaiable"));
  EXPECT_TRUE(check->rewardedVideoBool);
  EXPECT_FALSE(label->ActiveSelf());
  EXPECT_TRUE(w.Has("Non Rewarded vehicle"));
  EXPECT_TRUE(w.hub->inVehicle);
}

// ---- the kinds' get-in

TEST(PlayerHub, EachKindWalksToItsDoorWithItsSeatTimeOut) {
  struct Case {
    const char* kind;
    float x;  // where the player stands across the vehicle
    // Index into the vehicle's EnterFromPositions. The car uses point 0 from either side, while
    // the motorbike takes 0 from x = 3 and 1 from x = -3.
    std::size_t point;
    float timeOut;
  };
  // Standing at +x counts as the motorbike's left (the side its left exit point serves).
  const Case cases[] = {{"Car", 3, 0, 1},   {"Car", -3, 0, 1},  {"Moto", 3, 0, 1},
                        {"Moto", -3, 1, 1}, {"Bike", -3, 0, 1}, {"Copter", -3, 0, 3}};
  for (const Case& c : cases) {
    HubWorld w;
    DrivableVehicle* v = w.Chosen(c.kind);
    // Replaces the place Chosen gave the player, since the side the player stands on can decide
    // the entry point.
    w.hero->transform()->SetPosition({c.x, 0, 0});
    w.hub->GetIntoVehicle();
    EXPECT_TRUE(w.player->MoveToCar) << c.kind;
    EXPECT_EQ(w.player->CarToMove.Get(), v->VehiclePoints.EnterFromPositions[c.point].Get()) << c.kind;
    EXPECT_FLOAT_EQ(w.hub->tweakTimeOut, c.timeOut) << c.kind;
    // The vehicle carries an obstacle while the player walks to it, and inVehicle stays false
    // until the walk has ended.
    EXPECT_NE(v->obstacle.Get(), nullptr) << c.kind;
    EXPECT_FALSE(w.hub->inVehicle) << c.kind;
  }
}

// Three ways to skip the walk: a car whose door is walled off, and the tank and mech without any
// wall. The last two also hide the player's model, and getting out has to show it again.
TEST(PlayerHub, ABlockedDoorTheTankAndTheMechSeatThePlayerAtOnce) {
  struct Case {
    const char* kind;
    bool wall;
    bool hidesModel;
  };
  const Case cases[] = {{"Car", true, false}, {"Tank", false, true}, {"Mech", false, true}};
  for (const Case& c : cases) {
    HubWorld w;
    // A child object serves as the visible model, so hiding it can be told apart from switching
    // off the player.
    GameObject* model = GameObject::Create("Model", w.hero->transform());
    w.player->rootModel = model;
    DrivableVehicle* v = w.Chosen(c.kind);
    if (c.wall) w.Wall(-1.3f);
    w.hub->GetIntoVehicle();
    EXPECT_FALSE(w.player->MoveToCar) << c.kind;
    EXPECT_TRUE(w.hub->inVehicle) << c.kind;
    EXPECT_TRUE(w.hub->sitInVehicle) << c.kind;
    EXPECT_FALSE(w.hub->MovePlayerToVehicle) << c.kind;
    EXPECT_EQ(w.hero->transform()->Parent(), v->transform()) << c.kind;
    EXPECT_EQ(model->ActiveSelf(), !c.hidesModel) << c.kind;
    EXPECT_NE(v->controller.Get(), nullptr) << c.kind;
    // Out again: the model shows.
    w.Steps(2);
    w.hub->GetOutFromVehicle(false);
    EXPECT_TRUE(model->ActiveSelf()) << c.kind;
    EXPECT_FALSE(w.hub->inVehicle) << c.kind;
  }
}

TEST(PlayerHub, ALyingMotorbikeIsLiftedAMetreAndSetUprightAlongItsHeading) {
  {
    // The inner block ends this world before the second one is built, so the two do not exist at
    // the same time.
    HubWorld w;
    DrivableVehicle* moto = w.Chosen("Moto");
    // A roll of 90 degrees lays the bike on its side, with a heading of 30. From height 0.5 the
    // lift of one metre must bring it to 1.5, and its up axis must then match the world's.
    moto->transform()->SetPositionAndRotation({0, 0.5f, 0}, Quaternion::Euler(0, 30, 90));
    moto->GetMainRigidbody()->SetVelocity({1, 2, 3});
    w.hub->GetIntoVehicle();
    EXPECT_NEAR(moto->transform()->Position().y, 1.5f, 1e-4f);
    EXPECT_NEAR(Vector3::Dot(moto->transform()->Up(), Vector3::Up()), 1, 1e-4f);
    EXPECT_EQ(moto->GetMainRigidbody()->Velocity(), Vector3::Zero());
    // Masks out the one bit, because other constraints may be set along with the frozen roll.
    EXPECT_TRUE((moto->GetMainRigidbody()->Constraints() & RigidbodyConstraints::FreezeRotationZ) ==
                RigidbodyConstraints::FreezeRotationZ);
  }
  // Standing, it is not lifted.
  HubWorld w;
  DrivableVehicle* standing = w.Chosen("Moto");
  const float y = standing->transform()->Position().y;
  w.hub->GetIntoVehicle();
  EXPECT_NEAR(standing->transform()->Position().y, y, 1e-4f);
}

TEST(PlayerHub, TheSharedGetInThrowsOutALivingDummyDriverByForceAfterTheDrive) {
  {
    HubWorld w;
    DrivableVehicle* car = w.Chosen("Car");
    auto* dummy = GameObject::Create("Dummy", car->transform())->AddComponent<DummyDriver>();
    car->DummyDriver = dummy;
    // The obstacle and its list entry are set up by hand, as a walk to the door would leave them,
    // so that the shared get-in can be seen to clear them.
    w.hub->vehiclesWithObstacles = {car};
    car->AddObstacle();
    w.hub->InteractionWithVehicle();
    EXPECT_TRUE(w.hub->forceEnter);
    EXPECT_EQ(dummy->transform()->Parent(), nullptr);
    EXPECT_EQ(car->obstacle.Get(), nullptr);
    EXPECT_TRUE(w.hub->nearestVehicles.empty());
    EXPECT_TRUE(w.out->ActiveSelf());
    EXPECT_FALSE(w.in->ActiveSelf());
    // The order: allowed, the drive's event, the dummy thrown out, then the hub's own event.
    const auto& entries = w.log().Entries();
    // Gives the index of the first log entry that contains the fragment, or the number of entries
    // if there is none.
    auto at = [&](std::string_view fragment) {
      for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].text.find(fragment) != std::string::npos) return i;
      return entries.size();
    };
    EXPECT_LT(at("Interaction allowed"), at("GetIntoVehicleEvent"));
    EXPECT_LT(at("GetIntoVehicleEvent"), at("is thrown out of 'Car(Clone)' by force by 'Hero'"));
    EXPECT_LT(at("is thrown out of"), at("GetIntoDemo car"));
    // A missing last entry would give entries.size() and still satisfy the comparison above, so
    // its presence is checked on its own. A missing earlier entry already fails as the left side
    // of a comparison.
    EXPECT_LT(at("GetIntoDemo car"), entries.size());
  }
  // A dead dummy forces nothing.
  HubWorld calm;
  DrivableVehicle* other = calm.Chosen("Car");
  auto* deadDummy = GameObject::Create("Dummy", other->transform())->AddComponent<DummyDriver>();
  deadDummy->DriverDead = true;
  calm.hub->InteractionWithVehicle();
  EXPECT_FALSE(calm.hub->forceEnter);
}

TEST(PlayerHub, ThePoliceSirenOfTheEnteredCarAloneSaysThePlayerDrivesIt) {
  HubWorld w;
  DrivableVehicle* other = w.Lend("Car", {20, 0, 0});
  auto* otherSiren = other->gameObject()->AddComponent<PoliceSiren>();
  // Starts out true, so that the change to false after the entry shows the hub clearing the other
  // listed police car.
  otherSiren->playerIsdDriving = true;
  w.game->policeVehicles = {other->gameObject()};
  DrivableVehicle* car = w.Chosen("Car");
  auto* siren = car->gameObject()->AddComponent<PoliceSiren>();
  w.hub->InteractionWithVehicle();
  EXPECT_TRUE(siren->playerIsdDriving);
  EXPECT_FALSE(otherSiren->playerIsdDriving);
}

// ---- getting out

TEST(PlayerHub, GettingOutByKindAndSpeedEndsOnFootOrAsARagdollInTheStartCamera) {
  // The speeds sit on both sides of each limit. A car jumps from 15 but not at 14.9; a motorbike
  // jumps from 7 and ends as a ragdoll from 20. Deep water, a missing exit animation or a get-out
  // asked for as a ragdoll prevents the jump, and an airborne helicopter jumps even at speed 0.
  struct Case {
    const char* what;
    const char* kind;
    float speed;
    bool exitAnimation = true;
    // Passed on to GetOutFromVehicle. It does not mean that the player lies at the end; that
    // expectation is the ragdoll field.
    bool isRagdoll = false;
    bool deep = false;
    bool grounded = true;
    bool jumps = false;     // the player stays off until the jump ends
    float jumpSeconds = 0;  // of the jump
    bool ragdoll = false;   // lies at the end
    bool backwards = false;
  };
  const Case cases[] = {
      {"car 14.9", "Car", 14.9f},
      {"car 15", "Car", 15, true, false, false, true, true, 1.05f, true},
      {"car 15 without exit animation", "Car", 15, false},
      {"moto 6.9", "Moto", 6.9f},
      {"moto 7", "Moto", 7, true, false, false, true, true, 0.2f},
      {"moto 19", "Moto", 19, true, false, false, true, true, 0.2f},
      {"moto 20", "Moto", 20, true, false, false, true, true, 0.2f, true},
      {"moto 20 as ragdoll", "Moto", 20, true, true},
      {"copter grounded", "Copter", 0},
      {"copter airborne", "Copter", 0, true, false, false, false, true, 2.7f, false, true},
      {"car deep in water", "Car", 19, true, false, true},
  };
  for (const Case& c : cases) {
    HubWorld w;
    DrivableVehicle* v = w.Lend(c.kind);
    // The casts apply a setting where the vehicle has one: the exit animation for cars, ground
    // contact for helicopters. Other kinds ignore both columns.
    if (auto* car = dynamic_cast<DrivableCar*>(v)) car->HasExitAnim = c.exitAnimation;
    if (auto* copter = dynamic_cast<DrivableHelicopter*>(v)) copter->groundContact = c.grounded;
    w.Steps(2);
    w.SeatAt(v, c.speed);
    v->DeepInWater = c.deep;
    // Starts from panel 1, so that finding panel 0 afterwards proves the get-out switched it back.
    Game::UI::Controls::SetControlsSubPanel(Game::UI::ControlsType::Character, 1);
    int outEvents = 0;
    // The event carries true for getting in and false for getting out, and the counter adds up the
    // second kind alone.
    w.player->PlayerGetInOutVehicleEvent.Add([&](bool in) { outEvents += in ? 0 : 1; });
    // Drops the requests made while seating the player, so that what is left comes from the
    // get-out.
    w.start->configs.clear();
    w.hub->GetOutFromVehicle(c.isRagdoll);
    // Every get-out ends the drive at once.
    EXPECT_FALSE(w.hub->inVehicle) << c.what;
    EXPECT_FALSE(w.hub->sitInVehicle) << c.what;
    EXPECT_TRUE(w.hub->outFromCar) << c.what;
    EXPECT_EQ(v->controller.Get(), nullptr) << c.what;
    EXPECT_EQ(w.cameras->GetCurrentCameraMode(), w.start) << c.what;
    ASSERT_FALSE(w.start->configs.empty()) << c.what;
    EXPECT_EQ(w.start->configs.back(), "Default") << c.what;
    EXPECT_EQ(w.SubPanel(), 0) << c.what;
    // During a jump the player component is off and the out event is held back; otherwise both are
    // settled within the call.
    EXPECT_EQ(w.player->Enabled(), !c.jumps) << c.what;
    EXPECT_EQ(outEvents, c.jumps ? 0 : 1) << c.what;
    if (c.deep) {
      // In deep water the player is put 1.6 to the vehicle's left instead of jumping, even at 19
      // m/s.
      EXPECT_NEAR(w.hero->transform()->Position().x, v->transform()->Position().x - 1.6f, 1e-3f) << c.what;
    }
    if (!c.jumps) {
      EXPECT_FALSE(w.Lying()) << c.what;
      EXPECT_EQ(w.hero->transform()->Parent(), nullptr) << c.what;
      continue;
    }
    // Stops one frame short of the jump's end to show that the event has not come yet. The four
    // frames after it pass the end by three, which absorbs the truncation in the cast.
    w.Frames(static_cast<int>(c.jumpSeconds / kStep) - 1, kStep);
    EXPECT_EQ(outEvents, 0) << c.what << ": still jumping";
    w.Frames(4, kStep);
    EXPECT_EQ(outEvents, 1) << c.what;
    EXPECT_EQ(w.Lying(), c.ragdoll) << c.what;
    if (c.ragdoll) {
      EXPECT_TRUE(w.RagdollWakes()) << c.what;
    }
    if (!c.ragdoll) {
      EXPECT_TRUE(w.player->Enabled()) << c.what;
      EXPECT_EQ(w.hero->transform()->Parent(), nullptr) << c.what;
    }
    if (c.backwards) {
      // Facing backwards means the two forward directions are nearly opposite; a dot product below
      // -0.99 is an angle of more than about 171 degrees.
      EXPECT_LT(Vector3::Dot(w.hero->transform()->Forward(), v->transform()->Forward()), -0.99f) << c.what;
    }
  }
}

TEST(PlayerHub, AfterAJumpOutTheStandingPlayerTakesTheCameraBackFromTheRagdoll) {
  HubWorld w;
  DrivableVehicle* car = w.LendCar();
  w.Steps(2);
  w.SeatAt(car, 15);
  w.hub->GetOutFromVehicle(false);
  // The jump from a car takes 1.05 seconds, and four extra frames make sure that the ragdoll has
  // taken over. The camera must by then follow something other than the player.
  w.Frames(static_cast<int>(1.05f / kStep) + 4, kStep);
  ASSERT_TRUE(w.Lying());
  EXPECT_NE(w.cameras->CameraTarget.Get(), w.hero->transform());
  ASSERT_FALSE(w.start->configs.empty());
  EXPECT_EQ(w.start->configs.back(), "Ragdoll");
  // The wake-up stands the player up within three seconds of lying down.
  w.Frames(static_cast<int>(3.2f / kStep), kStep);
  ASSERT_FALSE(w.Lying());
  EXPECT_TRUE(w.player->Enabled());
  // Once the player stands, the camera has to leave the ragdoll for the on-foot target and ask for
  // the default parameters again.
  EXPECT_EQ(w.cameras->CameraTarget.Get(), w.player->OnFootCameraTarget());
  EXPECT_EQ(w.cameras->GetCurrentCameraMode(), w.start);
  EXPECT_EQ(w.start->configs.back(), "Default");
}

TEST(PlayerHub, AStoppedCarIsLeftAtTheDoorOnTheFreeSideOrBesideABlockedOne) {
  struct Case {
    const char* what;
    bool wall;
    float x;  // where the player stands, the car at the origin
  };
  const Case cases[] = {{"free", false, -2.0f}, {"blocked left door", true, 1.6f}};
  for (const Case& c : cases) {
    HubWorld w;
    DrivableVehicle* car = w.LendCar();
    w.Steps(2);
    if (c.wall) w.Wall(-1.3f);
    // At 3 m/s the car is far below the jump limit of 15, so the hub stops it and sets the player
    // down at once: at x = -2 on the free left side, or at 1.6 on the right when the wall blocks
    // the left door.
    w.SeatAt(car, 3);
    w.hub->GetOutFromVehicle(false);
    EXPECT_NEAR(w.hero->transform()->Position().x, c.x, 1e-3f) << c.what;
    EXPECT_LT(car->GetMainRigidbody()->Velocity().Magnitude(), 1e-4f) << c.what;
    EXPECT_TRUE(w.Has("GetOutToDemo car")) << c.what;
  }
}

// ---- death in a vehicle

TEST(PlayerHub, ADeathInAFastCarEndsInOneRagdollThatNeverWakesAndTheDeadCamera) {
  HubWorld w;
  // HubWorld does not create this manager, so a test that reads its state has to add one before
  // the death.
  GameObject::Create("PlayerDieManager")->AddComponent<Game::Character::PlayerDieManager>();
  DrivableVehicle* car = w.LendCar();
  w.Steps(2);
  // 15 m/s is the speed at which a living player would jump, so the checks below show that death
  // takes another path.
  w.SeatAt(car, 15);
  // Set before the call, because DieInCar is tested here on its own; the death through the
  // player's own action has a separate test.
  w.player->Dead = true;
  w.hub->DieInCar();
  EXPECT_TRUE(Game::Character::PlayerDieManager::Instance()->dieInCar);
  EXPECT_TRUE(Game::Character::PlayerDieManager::Instance()->deadEventTriggered);
  // No jump from the get-out: the car stops and the player is out at once.
  EXPECT_FALSE(w.hub->inVehicle);
  EXPECT_LT(car->GetMainRigidbody()->Velocity().Magnitude(), 1e-4f);
  EXPECT_EQ(w.hero->transform()->Parent(), nullptr);
  // Waits as long as a jump from a car would take. A jump started by mistake would have ended by
  // now and left a second ragdoll or a waking one.
  w.Frames(static_cast<int>(1.05f / kStep) + 4, kStep);
  EXPECT_TRUE(w.Lying());
  EXPECT_FALSE(w.RagdollWakes());
  EXPECT_EQ(w.cameras->GetCurrentCameraMode(), w.dead);
  // One more second shows that the result is lasting: the player still lies there and the camera
  // stays in the dead mode.
  w.Frames(static_cast<int>(1.0f / kStep), kStep);
  EXPECT_TRUE(w.Lying());
  EXPECT_EQ(w.cameras->GetCurrentCameraMode(), w.dead);
}

TEST(PlayerHub, ADeathInEachKindLeavesTheVehicleAsOneStillRagdoll) {
  // The tank is the exception, as its driver leaves no ragdoll. The helicopter is airborne and the
  // motorbike goes at 20, both conditions that make a living player jump out.
  struct Case {
    const char* kind;
    float speed;
    bool grounded;
    bool ragdoll;
  };
  const Case cases[] = {
      {"Moto", 20, true, true}, {"Copter", 0, false, true}, {"Bike", 5, true, true}, {"Tank", 5, true, false}};
  for (const Case& c : cases) {
    HubWorld w;
    DrivableVehicle* v = w.Lend(c.kind);
    if (auto* copter = dynamic_cast<DrivableHelicopter*>(v)) copter->groundContact = c.grounded;
    w.Steps(2);
    w.SeatAt(v, c.speed);
    w.player->Dead = true;
    w.hub->DieInCar();
    EXPECT_FALSE(w.hub->inVehicle) << c.kind;
    EXPECT_EQ(w.Lying(), c.ragdoll) << c.kind;
    EXPECT_FALSE(w.RagdollWakes()) << c.kind;
    // Nothing jumps out later either.
    w.Frames(static_cast<int>(3.0f / kStep), kStep);
    EXPECT_EQ(w.Lying(), c.ragdoll) << c.kind;
    EXPECT_FALSE(w.RagdollWakes()) << c.kind;
    if (c.ragdoll) {
      EXPECT_EQ(w.cameras->GetCurrentCameraMode(), w.dead) << c.kind;
    }
  }
  // Only while in a vehicle.
  HubWorld w;
  w.hub->DieInCar();
  EXPECT_NE(w.cameras->GetCurrentCameraMode(), w.dead);
  EXPECT_FALSE(w.Lying());
}

TEST(PlayerHub, ThePlayersDeathInACarGoesThroughTheHubAndStandsUpAtTheStartThreeSecondsLater) {
  HubWorld w;
  auto* deaths = GameObject::Create("PlayerDieManager")->AddComponent<Game::Character::PlayerDieManager>();
  // Negative values mean that the event has not come. Both events pass a time, so their difference
  // measures the length of the sequence.
  float died = -1, resurrected = -1;
  deaths->PlayerDiedEvent.Add([&](float t) { died = t; });
  deaths->PlayerResurrectEvent.Add([&](float t) { resurrected = t; });
  DrivableVehicle* car = w.LendCar();
  w.Steps(2);
  w.SeatAt(car, 0);
  // Begins at the player and not at the hub, so leaving the car shows that the death was passed on
  // to the hub.
  w.player->OnDieAction(false);
  EXPECT_TRUE(w.player->Dead);
  EXPECT_FALSE(w.hub->inVehicle);
  EXPECT_GE(died, 0);
  // A second death during the sequence changes nothing.
  deaths->OnPlayerDie();
  w.Frames(static_cast<int>(Game::Character::PlayerDieManager::ResurrectDelay / kStep) + 2, kStep);
  EXPECT_FALSE(w.player->Dead);
  // The sequence ends on a frame and not at the exact moment, which is why the delay has a
  // tolerance of 0.05 seconds.
  EXPECT_NEAR(resurrected - died, Game::Character::PlayerDieManager::ResurrectDelay, 0.05f);
  EXPECT_FALSE(deaths->dieInCar);
  EXPECT_EQ(w.hero->transform()->Position(), w.player->startPoint);
}

// ---- instant moves and teleports

TEST(PlayerHub, AnInstantRoundTripSeatsThePlayerAndPutsItBackOnFoot) {
  HubWorld w;
  auto* body = CreatePrimitive(PrimitiveType::Capsule, w.hero->transform())->GetComponent<MeshRenderer>();
  auto* off = CreatePrimitive(PrimitiveType::Cube, w.hero->transform())->GetComponent<MeshRenderer>();
  // Already off before the ride. The exit has to bring back the renderers that the entry hid,
  // without switching this one on.
  off->SetEnabled(false);
  DrivableVehicle* car = w.LendCar();
  w.Steps(2);
  w.hub->InstantEnterVehicle(car);
  EXPECT_TRUE(w.hub->inVehicle);
  EXPECT_EQ(w.hub->LastDrivableVehicle.Get(), car);
  // Seated upright without its seat pose, the body is hidden.
  EXPECT_FALSE(body->Enabled());
  EXPECT_EQ(w.hero->transform()->Parent(), car->transform());
  EXPECT_TRUE(w.out->ActiveSelf());
  // The camera change is not expected from the entry call itself; a few steps pass before its mode
  // and target are read.
  w.Steps(5);
  EXPECT_EQ(w.cameras->GetCurrentCameraMode(), w.vehicleMode);
  EXPECT_EQ(w.cameras->CameraTarget.Get(), car->transform());
  w.hub->InstantExitVehicle();
  EXPECT_FALSE(w.hub->inVehicle);
  EXPECT_TRUE(w.hub->outFromCar);
  EXPECT_EQ(w.hero->transform()->Parent(), nullptr);
  EXPECT_TRUE(w.player->Enabled());
  EXPECT_EQ(car->controller.Get(), nullptr);
  EXPECT_EQ(w.cameras->CameraTarget.Get(), w.hero->transform());
  EXPECT_TRUE(body->Enabled());
  EXPECT_FALSE(off->Enabled());
  // On foot there is nothing to leave.
  w.hub->InstantExitVehicle();
  EXPECT_FALSE(w.hub->inVehicle);
}

TEST(PlayerHub, ATeleportWaitsOutARideThenMovesThePlayer) {
  HubWorld w;
  DrivableVehicle* car = w.LendCar();
  w.Steps(2);
  w.hub->InstantEnterVehicle(car);
  // True means that the request was accepted, not that the player has moved; the move waits until
  // the ride is over.
  EXPECT_TRUE(w.hub->TeleportPlayerToPosition(Vector3{40, 0, 40}));
  w.Frames(50, kStep);
  EXPECT_GT(Vector3::Distance(w.hero->transform()->Position(), {40, 0, 40}), 10);
  w.hub->InstantExitVehicle();
  // The wait is polled over time, so the move may come up to TeleportWaitSeconds after the exit.
  // Two extra frames cover the truncated division.
  w.Frames(static_cast<int>(PlayerInteractionsManager::TeleportWaitSeconds / kStep) + 2, kStep);
  EXPECT_LT(Vector3::Distance(w.hero->transform()->Position(), {40, 0, 40}), 0.1f);
  // A second request replaces the first.
  EXPECT_TRUE(w.hub->TeleportPlayerToPosition(Vector3{-40, 0, 0}));
}

// ---- the sensor and the nearest vehicle

TEST(PlayerHub, TheSensorGreetsOffersAnimalsAndTheTrainAndListsEachVehicleOnce) {
  HubWorld w;
  // The trigger callbacks are called directly with chosen colliders, so the results do not depend
  // on where the objects stand.
  auto* sensor = GameObject::Create("Sensor")->AddComponent<Game::Character::CharacterSensor>();
  GameObject* train = GameObject::Create("TrainButton");
  GameObject* mount = GameObject::Create("MountButton");
  w.game->trainGetInBtn = train;
  w.game->getOnAnimal = mount;
  train->SetActive(false);
  // A speaking character's child collider.
  GameObject* talker = GameObject::Create("Talker");
  talker->AddComponent<Game::Character::TalkingObject>();
  // The collider is on a child without the speaking component, so the sensor has to find that
  // component further up.
  auto* talkerBody = GameObject::Create("Body", talker->transform())->AddComponent<BoxCollider>();
  sensor->OnTriggerEnter(*talkerBody);
  EXPECT_EQ(talker->GetComponent<Game::Character::TalkingObject>()->phrasesSaid, 1);
  EXPECT_TRUE(w.Has("Talker says a Greeting phrase"));
  // An animal's reach.
  GameObject* animal = GameObject::Create("Animal");
  auto* reach = animal->AddComponent<SphereCollider>();
  auto* specific = animal->AddComponent<AnimalSpecific>();
  // Shown beforehand, so that finding it hidden after the animal comes into reach is a visible
  // change.
  w.in->SetActive(true);
  sensor->OnTriggerEnter(*reach);
  EXPECT_EQ(w.hub->currentAnimal.Get(), specific);
  EXPECT_FALSE(w.in->ActiveSelf());
  sensor->OnTriggerExit(*reach);
  EXPECT_EQ(w.hub->currentAnimal.Get(), nullptr);
  EXPECT_FALSE(mount->ActiveSelf());
  // The train car.
  GameObject* wagon = GameObject::Create("Wagon");
  auto* wagonBox = wagon->AddComponent<BoxCollider>();
  wagon->AddComponent<TrainSpecific>();
  sensor->OnTriggerEnter(*wagonBox);
  EXPECT_TRUE(train->ActiveSelf());
  sensor->OnTriggerExit(*wagonBox);
  EXPECT_FALSE(train->ActiveSelf());
  // A vehicle's colliders, staying: listed once; while walking to a door, an obstacle instead.
  DrivableVehicle* car = w.LendCar({2, 0, 0});
  DrivableVehicle* other = w.LendCar({-4, 0, 0});
  w.Steps(2);
  auto* part = car->GetComponentInChildren<BoxCollider>();
  // A stay callback repeats for as long as the colliders overlap, so adding the vehicle without a
  // check would list it three times here.
  for (int i = 0; i < 3; ++i) sensor->OnTriggerStay(*part);
  EXPECT_EQ(w.hub->nearestVehicles.size(), 1u);
  // From here on the player counts as walking to a door. The second car then becomes an obstacle
  // and does not join the list of vehicles to enter, whose size stays 1.
  w.player->MoveToCar = true;
  sensor->OnTriggerStay(*other->GetComponentInChildren<BoxCollider>());
  EXPECT_EQ(w.hub->nearestVehicles.size(), 1u);
  ASSERT_EQ(w.hub->vehiclesWithObstacles.size(), 1u);
  EXPECT_NE(other->obstacle.Get(), nullptr);
  w.hub->RemoveObstacles();
  EXPECT_EQ(other->obstacle.Get(), nullptr);
  EXPECT_TRUE(w.hub->vehiclesWithObstacles.empty());
}

// The limit is exclusive: 5.99 m is chosen and 6 m is not. A nearer vehicle that moves too fast is
// passed over in favour of one further away, and the get-in button shows exactly when something
// was chosen.
TEST(PlayerHub, TheScanChoosesTheNearestEnterableVehicleUnderSixMetres) {
  struct Case {
    const char* what;
    float nearX, farX;
    bool nearMoving;
    const char* chosen;  // "near", "far" or none
  };
  const Case cases[] = {{"nearest", 3, 5, false, "near"},
                        {"the nearer one moves", 3, 5, true, "far"},
                        {"at 5.99 m", 5.99f, 30, false, "near"},
                        {"at 6 m", 6, 30, false, nullptr}};
  for (const Case& c : cases) {
    HubWorld w;
    DrivableVehicle* farCar = w.LendCar({c.farX, 0, 0});
    // The near car goes on the negative side, so the two stand apart on either side of the player
    // at the origin and each x is simply the distance.
    DrivableVehicle* nearCar = w.LendCar({-c.nearX, 0, 0});
    w.Steps(2);
    w.hero->transform()->SetPosition({0, 0, 0});
    if (c.nearMoving) nearCar->GetMainRigidbody()->SetVelocity({0, 0, 25});
    // The far car is listed first, so taking the first entry would give the wrong answer in the
    // "nearest" case.
    w.hub->nearestVehicles = {farCar, nearCar};
    w.hub->LastDrivableVehicle.Reset();
    w.hub->ChooseNearestVehicle();
    DrivableVehicle* expected = !c.chosen ? nullptr : std::string(c.chosen) == "near" ? nearCar : farCar;
    EXPECT_EQ(w.hub->LastDrivableVehicle.Get(), expected) << c.what;
    EXPECT_EQ(w.in->ActiveSelf(), expected != nullptr) << c.what;
    EXPECT_FALSE(w.out->ActiveSelf()) << c.what;
  }
  // Without buttons the hub says so and changes nothing.
  HubWorld w;
  // One missing button is enough: the hub warns and leaves the other one as it was, although it is
  // asked to show it.
  w.hub->GetOutVehicleButton.Reset();
  w.hub->SwitchInOutVehicleButtons(true, false, false);
  EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "GetOutButton or GetInButton is not set"));
  EXPECT_FALSE(w.in->ActiveSelf());
}
