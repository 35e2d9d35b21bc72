/*
 * Checks how a car body behaves apart from its controller: who may get in, what collisions cost
 * and how they sound, which door is free, righting, inertia, paint, the nav mesh obstacle and deep
 * water. The tests borrow a car from a VehicleWorld, set its fields or rigidbody, then call a
 * method or let steps run. Collisions are made by hand: MakeStruck builds the other object and Hit
 * wraps its collider for OnCollisionEnter. The steps run before a hit matter, since self-damage
 * ends with the first one and prop sounds have a cool-down.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/Physics.h"
#include "engine/physics/detail/Internal.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/characters/sensors/WaterSensor.h"
#include "game/vehicles/VehicleStatus.h"
#include "game/vehicles/controllers/VehicleSpecific.h"
#include "game/vehicles/standins/PointSoundManager.h"
#include "game/vehicles/standins/VehicleStandIns.h"
#include "tests/game/vehicles/VehicleTestSupport.h"

using namespace Engine;
using namespace Game::Vehicle;
using namespace Game::Vehicle::Testing;
namespace Layer = Content::Layer;
using Game::GlobalComponent::PointSoundManager;
using Game::GlobalComponent::TypeOfSound;

namespace {

// A collision as the body's hook sees it: one contact, the other side's collider, a closing speed.
Collision Hit(Collider* other, Vector3 point, Vector3 normal, Vector3 relativeVelocity) {
  Collision c;
  // The rigidbody is read off the collider, so a mass given to MakeStruck is what brings one into
  // the collision.
  detail::PhysicsAccess::Fill(c, other, other->attachedRigidbody(), {}, relativeVelocity);
  ContactPoint contact;
  contact.point = point;
  contact.normal = normal;
  contact.otherCollider = other;
  detail::PhysicsAccess::Contacts(c).push_back(contact);
  return c;
}

// Something struck, on a layer, with a vehicle status on a child or a parent (or none).
struct Struck {
  GameObject* root = nullptr;
  Collider* collider = nullptr;
  VehicleStatus* status = nullptr;
};

enum class StatusAt { None, Child, Parent };

// The collider sits on the middle object, with a parent above it and, for StatusAt::Child, one
// more object below. A mass of 0 adds no Rigidbody. The group stands at z = 10 while the tests put
// their contacts at z = 2, because the contact comes from Hit and not from touching.
Struck MakeStruck(int layer, StatusAt where, float mass = 0) {
  Struck s;
  GameObject* parent = GameObject::Create("StruckParent");
  parent->transform()->SetPosition({0, 0.5f, 10});
  GameObject* go = GameObject::Create("Struck", parent->transform());
  go->SetLayer(layer);
  s.collider = go->AddComponent<BoxCollider>();
  if (mass > 0) go->AddComponent<Rigidbody>()->SetMass(mass);
  if (where == StatusAt::Child) {
    GameObject* inner = GameObject::Create("StruckStatus", go->transform());
    s.status = inner->AddComponent<VehicleStatus>();
  } else if (where == StatusAt::Parent) {
    s.status = parent->AddComponent<VehicleStatus>();
  }
  // Starts full at 500, so damage reads as 500 - Current, and the largest hit expected here, 120,
  // stays far from zero.
  if (s.status) s.status->Health.Setup(500, 500);
  s.root = parent;
  return s;
}

}  // namespace

// Each refused row changes a single thing from the parked one, so a failure points at its
// condition. The speed limit is exclusive: 19.9 m/s passes and 20 does not.
TEST(DrivableBody, EntryNeedsASlowOrdinaryCarWithItsDoorsFreeAndAboveTheWater) {
  struct Case {
    const char* what;
    float speed;  // m/s
    bool racer, transformer, doorLock, deepWater;
    bool able;
  } cases[] = {
      {"parked", 0, false, false, false, false, true},
      {"19.9 m/s", 19.9f, false, false, false, false, true},
      {"20 m/s", 20, false, false, false, false, false},
      {"tagged Racer", 0, true, false, false, false, false},
      {"a transformer's car form", 0, false, true, false, false, false},
      {"a door animation running", 0, false, false, true, false, false},
      {"deep in water", 0, false, false, false, true, false},
  };
  for (const Case& c : cases) {
    VehicleWorld w;
    Physics::SetGravity({});
    DrivableCar* car = w.LendCar({0, 5, 0});
    ASSERT_NE(car, nullptr);
    // Has to come before the Awake call below, which is where the component is noticed.
    if (c.transformer) car->gameObject()->AddComponent<CarTransformer>();
    car->Awake();  // the wake marks the transformer form
    if (c.racer) car->gameObject()->SetTag("Racer");
    // Written straight into the fields, and no step runs before the question is asked, so no door
    // animation or water check can overwrite them.
    car->whileDoorOpenLock = c.doorLock;
    car->DeepInWater = c.deepWater;
    car->GetMainRigidbody()->SetVelocity({0, 0, c.speed});
    EXPECT_EQ(car->IsAbleToEnter(), c.able) << c.what;
  }
}

// Damage is ten points for each m/s along the contact normal, counted from 7 m/s. With normal (0,
// 0, -1) a velocity of (3, 0, -6.9) closes at 6.9 and costs nothing, though its full length is
// about 7.5; measuring the length instead would wrongly pass the limit. At (3, 0, -7) the result
// is 70.
TEST(DrivableBody, CollisionsHurtTheStruckStatusFromSevenMetresASecond) {
  struct Case {
    const char* what;
    int layer;
    StatusAt where;
    float impact;
    float damage;  // to the struck status
  } cases[] = {
      {"6.9 m/s, status in the children", Layer::BigDynamic, StatusAt::Child, 6.9f, 0},
      {"7 m/s, status in the children", Layer::BigDynamic, StatusAt::Child, 7, 70},
      {"7 m/s, status in the parents", Layer::BigDynamic, StatusAt::Parent, 7, 70},
      {"12 m/s on the default layer", Layer::Default, StatusAt::Child, 12, 120},
  };
  for (const Case& c : cases) {
    VehicleWorld w;
    DrivableCar* car = w.LendCar();
    w.Steps(1);
    Struck s = MakeStruck(c.layer, c.where);
    // The closing speed lies along the normal, plus a sideways part that does not count.
    car->OnCollisionEnter(Hit(s.collider, {0, 0.5f, 2}, {0, 0, -1}, {3, 0, -c.impact}));
    EXPECT_NEAR(500 - s.status->Health.Current, c.damage, 1e-3f) << c.what;
  }
  // A status in the children is taken before one in the parents.
  VehicleWorld w;
  DrivableCar* car = w.LendCar();
  w.Steps(1);
  Struck s = MakeStruck(Layer::BigDynamic, StatusAt::Child);
  // Both statuses are now within reach of the struck collider. The 8 m/s hit takes 80 from the
  // child's 500 and must not be charged to the parent as well.
  auto* parentStatus = s.root->AddComponent<VehicleStatus>();
  parentStatus->Health.Setup(500, 500);
  car->OnCollisionEnter(Hit(s.collider, {0, 0.5f, 2}, {0, 0, -1}, {0, 0, -8}));
  EXPECT_NEAR(s.status->Health.Current, 420, 1e-3f);
  EXPECT_FLOAT_EQ(parentStatus->Health.Current, 500);
}

TEST(DrivableBody, ABigDynamicThingWithoutAStatusOnlyPrintsTheDebugLines) {
  VehicleWorld w;
  DrivableCar* car = w.LendCar();
  w.Steps(1);
  Struck big = MakeStruck(Layer::BigDynamic, StatusAt::None);
  // At 9 m/s the hit is above the damage limit, so the missing status decides the outcome here,
  // not a low speed.
  car->OnCollisionEnter(Hit(big.collider, {0, 0.5f, 2}, {0, 0, -1}, {0, 0, -9}));
  EXPECT_TRUE(w.log().Contains(LogLevel::Debug, "vehicle: No VehicleStatus found"));
  EXPECT_TRUE(w.log().Contains(LogLevel::Debug, "Player is driving"));
  w.log().Clear();
  Struck small = MakeStruck(Layer::SmallDynamic, StatusAt::None);
  car->OnCollisionEnter(Hit(small.collider, {0, 0.5f, 2}, {0, 0, -1}, {0, 0, -9}));
  EXPECT_FALSE(w.log().Contains("No VehicleStatus found"));
}

// The car's own status loses the same ten points per m/s: 10 m/s takes 100 of its 300. The struck
// things carry no status, so any loss is the car's. A world is built per row because the first
// step clears DamagingFromCollision.
TEST(DrivableBody, SelfDamageFromWallsAndGroundOnlyUntilTheFirstFrame) {
  struct Case {
    const char* what;
    int layer;
    bool afterFirstFrame;
    bool hurt;
  } cases[] = {
      {"a static object", Layer::SimpleStaticObject, false, true},
      {"a complex static object", Layer::ComplexStaticObject, false, true},
      {"the terrain", Layer::Terrain, false, true},
      {"a big dynamic thing", Layer::BigDynamic, false, false},
      {"a static object after the first frame", Layer::SimpleStaticObject, true, false},
  };
  for (const Case& c : cases) {
    VehicleWorld w;
    DrivableCar* car = w.LendCar();
    VehicleStatus* own = car->GetVehicleStatus();
    ASSERT_NE(own, nullptr);
    own->Health.Setup(300, 300);
    if (c.afterFirstFrame) w.Steps(1);
    EXPECT_EQ(car->DamagingFromCollision, !c.afterFirstFrame) << c.what;
    Struck wall = MakeStruck(c.layer, StatusAt::None);
    car->OnCollisionEnter(Hit(wall.collider, {0, 0.5f, 2}, {0, 0, -1}, {0, 0, -10}));
    EXPECT_NEAR(300 - own->Health.Current, c.hurt ? 100 : 0, 1e-3f) << c.what;
  }
}

TEST(DrivableBody, ALightPropHitTwiceInHalfASecondSoundsOnce) {
  VehicleWorld w;
  auto* sounds = GameObject::Create("Sounds")->AddComponent<PointSoundManager>();
  std::vector<TypeOfSound> played;
  sounds->SoundPlayed.Add([&](TypeOfSound t, Vector3) { played.push_back(t); });
  DrivableCar* car = w.LendCar();
  Physics::SetGravity({});
  w.Steps(60);  // the start-up cool-down has run out
  Struck prop = MakeStruck(Layer::SmallDynamic, StatusAt::None, 2);
  car->OnCollisionEnter(Hit(prop.collider, {0, 0.5f, 2}, {0, 0, -1}, {0, 0, -4}));
  w.Steps(24);  // 0.48 s
  car->OnCollisionEnter(Hit(prop.collider, {0, 0.5f, 2}, {0, 0, -1}, {0, 0, -4}));
  EXPECT_EQ(played, std::vector<TypeOfSound>{TypeOfSound::CarHitHuman});
  w.Steps(2);  // past 0.5 s the timer is below zero again
  // This is 26 steps of 0.02 s, or 0.52 s, after the first hit. It sounds because the silent hit
  // at 0.48 s did not restart the timer; had it done so, just 0.04 s would have passed.
  car->OnCollisionEnter(Hit(prop.collider, {0, 0.5f, 2}, {0, 0, -1}, {0, 0, -4}));
  EXPECT_EQ(played.size(), 2u);
  // A heavy prop sounds nothing; a wall sounds a hit, a strong one from 30 m/s.
  Struck heavy = MakeStruck(Layer::SmallDynamic, StatusAt::None, 50);
  car->OnCollisionEnter(Hit(heavy.collider, {0, 0.5f, 2}, {0, 0, -1}, {0, 0, -4}));
  Struck wall = MakeStruck(Layer::SimpleStaticObject, StatusAt::None);
  // No step runs between these hits, yet both walls sound right after a prop did, so wall sounds
  // do not wait for the prop's half second. 29 and 30 m/s straddle the limit for the strong one.
  car->OnCollisionEnter(Hit(wall.collider, {0, 0.5f, 2}, {0, 0, -1}, {0, 0, -29}));
  car->OnCollisionEnter(Hit(wall.collider, {0, 0.5f, 2}, {0, 0, -1}, {0, 0, -30}));
  EXPECT_EQ(played, (std::vector<TypeOfSound>{TypeOfSound::CarHitHuman, TypeOfSound::CarHitHuman, TypeOfSound::CarHit,
                                              TypeOfSound::StrongCarHit}));
}

// The left side is tried first, then the right, and the roof is the last resort.
TEST(DrivableBody, DoorBlockingPicksTheLeftTheRightOrTheRoof) {
  struct Case {
    const char* what;
    bool leftWall, rightWall;
    bool blocked;
    Vector3 offset;
  } cases[] = {
      {"left free", false, false, false, {-1.6f, 0, 0}},
      {"right only", true, false, true, {1.6f, 0, 0}},
      {"both blocked", true, true, true, {0, 3, 0}},
  };
  for (const Case& c : cases) {
    VehicleWorld w;
    DrivableCar* car = w.LendCar();
    w.Steps(1);
    auto wall = [](float x) {
      GameObject* go = GameObject::Create("Wall");
      go->SetLayer(Layer::SimpleStaticObject);
      go->transform()->SetPosition({x, 1, 0});
      // Centred on 1.3, the wall fills x from 1.2 to 1.4, between the car's middle and the door
      // offset of 1.6. Its top is at y = 2.5, below the roof offset of 3.
      go->AddComponent<BoxCollider>()->SetSize({0.2f, 3, 6});
    };
    if (c.leftWall) wall(-1.3f);
    if (c.rightWall) wall(1.3f);
    w.hero->transform()->SetPosition({-0.4f, 0.5f, 0.2f});
    Vector3 offset;
    // The result tells whether the left is blocked, not whether there is a way out: with the right
    // side free it is true and the offset is still usable.
    EXPECT_EQ(car->IsDoorBlockedOffset(w.player->BlockedLayerMask, w.hero->transform(), offset, false), c.blocked)
        << c.what;
    EXPECT_NEAR(offset.x, c.offset.x, 1e-4f) << c.what;
    EXPECT_NEAR(offset.y, c.offset.y, 1e-4f) << c.what;
  }
}

TEST(DrivableBody, TheDoorPointsAgreeWithTheSideTheyAreChosenFor) {
  VehicleWorld w;
  DrivableCar* car = w.LendCar();
  // Nearer position + right counts as "on the left", and the exit for "left" is element 1, the
  // right door: the pair agree, whatever the name says.
  EXPECT_TRUE(car->PointOnTheLeft({2, 0, 0}));
  EXPECT_FALSE(car->PointOnTheLeft({-2, 0, 0}));
  // These two must change together. A hero at x = 2 counts as left and leaves at x = 2; flipping
  // one of the methods alone would send him to the far door.
  EXPECT_NEAR(car->GetExitPosition(true).x, 2.0f, 1e-4f);
  EXPECT_NEAR(car->GetExitPosition(false).x, -2.0f, 1e-4f);
}

TEST(DrivableBody, ACarOnItsSideRightsItselfAfterThreeSecondsAndRisesThreeMetres) {
  VehicleWorld w;
  DrivableCar* car = w.LendCar({0, 5, 0});
  Rigidbody* body = car->GetMainRigidbody();
  // Kinematic for the first step, so the car hanging at 5 m does not start to fall before gravity
  // is switched off.
  body->SetIsKinematic(true);
  w.Steps(1);
  body->SetIsKinematic(false);
  body->SetUseGravity(false);
  body->SetRotation(Quaternion::Euler(0, 30, 90));
  // ResetCar runs every frame; drive it with frames of 0.1 s and keep the body still.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      body->SetVelocity({});
      body->SetAngularVelocity({});
      w.Frames(1, 0.1f);
    }
  };
  frames(29);
  EXPECT_NEAR(car->resetTime, 2.9f, 1e-3f);
  EXPECT_NEAR(car->transform()->EulerAngles().z, 90, 0.5f);
  const float y = car->transform()->Position().y;
  // The height was read just before the reset, so the rise is measured from there. Two frames take
  // the timer from 2.9 s past 3 even if the summed tenths round slightly low.
  frames(2);
  EXPECT_NEAR(car->transform()->EulerAngles().z, 0, 0.5f);
  EXPECT_NEAR(car->transform()->EulerAngles().y, 30, 0.5f);
  EXPECT_NEAR(car->transform()->Position().y, y + 3, 0.05f);
  EXPECT_FLOAT_EQ(car->resetTime, 0);
}

// For the 2 x 1 x 4 box the sums are 1 + 16 = 17, 4 + 16 = 20 and 4 + 1 = 5, which gives 1411,
// 1660 and 415 at mass 1000. The car is turned by 40 degrees because an axis-aligned measure of a
// turned box would come out too wide.
TEST(DrivableBody, TheInertiaIsThatOfTheStatusColliderBox) {
  VehicleWorld w;
  GameObject* go = GameObject::Create("Box car");
  go->transform()->SetRotation(Quaternion::Euler(0, 40, 0));
  auto* rb = go->AddComponent<Rigidbody>();
  rb->SetMass(1000);
  GameObject* body = GameObject::Create("Body", go->transform());
  body->AddComponent<BoxCollider>()->SetSize({2, 1, 4});
  body->AddComponent<VehicleStatus>();
  auto* car = go->AddComponent<DrivableCar>();
  car->CalculateInertiaTensor();
  // mass * 0.083 * (y² + z², x² + z², x² + y²) with the body turned back to no rotation.
  EXPECT_NEAR(rb->InertiaTensor().x, 1000 * 0.083f * 17, 0.5f);
  EXPECT_NEAR(rb->InertiaTensor().y, 1000 * 0.083f * 20, 0.5f);
  EXPECT_NEAR(rb->InertiaTensor().z, 1000 * 0.083f * 5, 0.5f);
  // The turn taken off for measuring has to be put back.
  EXPECT_NEAR(go->transform()->EulerAngles().y, 40, 1e-3f);
}

TEST(DrivableBody, APaintIsDrawnOnlyWhenThereArePaints) {
  VehicleWorld w;
  DrivableCar* car = w.LendCar();
  Renderer* shell = car->BodyRenderers.at(0).Get();
  ASSERT_NE(shell, nullptr);
  ASSERT_EQ(car->BodyMaterials.size(), 3u);
  EXPECT_GE(car->bodyMaterialIndex, 0);
  EXPECT_EQ(shell->sharedMaterial(), car->BodyMaterials[static_cast<std::size_t>(car->bodyMaterialIndex)]);
  // A tuned body with no paints to choose from keeps its own.
  auto own = Material::Create("Standard");
  shell->SetSharedMaterials({own});
  // With an empty list there is no index to draw, so ChangeBodyColor has to leave both the
  // material and the -1 alone.
  car->BodyMaterials.clear();
  car->bodyMaterialIndex = -1;
  car->ChangeBodyColor(car->BodyRenderers);
  EXPECT_EQ(shell->sharedMaterial(), own);
  EXPECT_EQ(car->bodyMaterialIndex, -1);
}

TEST(DrivableBody, AParkedBodyCarvesTheNavMeshOnceThroughItsInteractionBox) {
  VehicleWorld w;
  DrivableCar* car = w.LendCar();
  EXPECT_TRUE(car->AddObstacle());
  // False means an obstacle is already there; after the removal below the same call succeeds
  // again.
  EXPECT_FALSE(car->AddObstacle());
  ASSERT_NE(car->obstacle.Get(), nullptr);
  EXPECT_TRUE(car->obstacle->carving);
  EXPECT_FALSE(car->obstacle->carveOnlyStationary);
  EXPECT_EQ(car->obstacle->size, car->boxSource->Size());
  car->RemoveObstacle();
  // A step passes before the lookup, so a removal put off to the end of the frame has happened.
  w.Steps(1);
  EXPECT_EQ(car->GetComponent<NavMeshObstacle>(), nullptr);
  EXPECT_TRUE(car->AddObstacle());
}

TEST(DrivableBody, DeepWaterDrownsTheDriverAndReportsEachStep) {
  VehicleWorld w;
  DrivableCar* car = w.LendCar();
  w.Steps(1);
  auto* water = GameObject::Create("Lake");
  water->SetLayer(Layer::Water);
  water->transform()->SetPosition({0, 2, 0});
  auto* volume = water->AddComponent<BoxCollider>();
  volume->SetSize({20, 6, 20});
  // Lowered by half the height, so the object's own position marks the surface: the water reaches
  // from y = -4 to y = 2.
  volume->SetCenter({0, -3, 0});
  volume->SetIsTrigger(true);
  car->CurrentDriver = w.driver;
  // 40 steps are 0.8 s, enough for at least one check.
  w.Steps(40);  // the water check runs every 0.5 s
  EXPECT_TRUE(car->DeepInWater);
  EXPECT_FALSE(car->IsAbleToEnter());
  EXPECT_TRUE(w.log().Contains(LogLevel::Debug, "GameEventManager: VehicleDrawingEvent 'Car(Clone)'"));
}
