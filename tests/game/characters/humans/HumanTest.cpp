/*
 * Checks what makes a human fall, die, wake, swim and step. The fixture sets up the layers,
 * managers and templates the tests rely on, then builds humans with an inactive ragdoll and
 * vehicles with a driver. A contact takes two calls: ContactStep judges the impact and says
 * whether to go on, then KnockDownByContact applies the hit and, unless the human is protected,
 * swaps it for its ragdoll. After a knock-down the ragdoll carries a wake-up controller that later
 * brings the human back; after a death it does not.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/entities/EntityManager.h"
#include "game/characters/humans/Human.h"
#include "game/characters/movement/AnimationController.h"
#include "game/characters/ragdolls/RagdollWakeUper.h"
#include "game/characters/sensors/SurfaceSensor.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/missions/events/GameEventManager.h"
#include "game/missions/pickups/PickUpManager.h"
#include "game/vehicles/Boat.h"
#include "game/vehicles/DrivableVehicle.h"
#include "game/vehicles/DriverStatus.h"
#include "game/vehicles/VehicleStatus.h"
#include "game/weapons/RangedWeapon.h"
#include "game/weapons/WeaponController.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using namespace Game::Character;
using Engine::Testing::TestWorld;

namespace {

constexpr int kBigDynamic = 13;

class HumanTest : public ::testing::Test {
 protected:
  HumanTest() {
    Layers::SetName(9, "Character");
    Layers::SetName(kBigDynamic, "BigDynamic");
    // These are static fields shared by all humans, so they must agree with the layer indices
    // named above before a contact is judged.
    Human::chatacterLayerNumber = 9;
    Human::bigDynamicLayerNumber = kBigDynamic;
    Time::SetFixedDeltaTime(0.02f);
    GameObject::Create("GameEventManager")->AddComponent<Game::GlobalComponent::GameEventManager>();
    GameObject::Create("PoolManager")->AddComponent<Game::GlobalComponent::PoolManager>();
    tw_.world().RegisterTemplate("WakeUp", [] {
      auto* go = GameObject::Create("WakeUp");
      go->AddComponent<RagdollWakeUper>();
      return go;
    });
    for (const char* name : {"Money", "Ammo", "Health"})
      tw_.world().RegisterTemplate(name, [name] { return GameObject::Create(name); });
    auto& pickups = Game::GlobalComponent::PickUpManager::Instance();
    pickups.MoneyPickups = {"Money"};
    pickups.BulletsPickups = {{Game::Weapons::AmmoTypes::Pistol, "Ammo"}};
    // The three sizes share one template, so CountNamed("Health") finds a pack of whichever size
    // was dropped.
    pickups.HealthPacks = {{Game::GlobalComponent::HealthPackType::Small, "Health"},
                           {Game::GlobalComponent::HealthPackType::Medium, "Health"},
                           {Game::GlobalComponent::HealthPackType::Large, "Health"}};
  }

  // A ragdoll with the hips under the rig root, as humanoid models name them.
  static GameObject* MakeRagdoll() {
    // The hips hang at height 1 here but at 0.9 on the human, which lets a test tell whether the
    // ragdoll was posed like the model. They also carry the rigidbody whose velocity the launch
    // tests read.
    GameObject* ragdoll = GameObject::Create("Ragdoll");
    GameObject* rig = GameObject::Create("metarig", ragdoll->transform());
    GameObject* hips = GameObject::Create("mixamorig:Hips", rig->transform());
    hips->transform()->SetLocalPosition({0, 1, 0});
    hips->AddComponent<SphereCollider>()->SetRadius(0.2f);
    hips->AddComponent<Rigidbody>()->SetMass(10);
    ragdoll->SetActive(false);
    return ragdoll;
  }

  // Passing false leaves the RagdollWakeUper field unset, the case in which a contact does not
  // knock the human down. Initialization comes last, once the ragdoll is assigned and a frame has
  // run.
  Human* MakeHuman(bool withWakeUp = true) {
    GameObject* go = GameObject::Create("Human");
    GameObject* rig = GameObject::Create("metarig", go->transform());
    GameObject::Create("mixamorig:Hips", rig->transform())->transform()->SetLocalPosition({0, 0.9f, 0});
    auto* human = go->AddComponent<Human>();
    human->Ragdoll = MakeRagdoll();
    if (withWakeUp) human->RagdollWakeUper = Templates::Prototype("WakeUp");
    tw_.Frames(1);
    human->Initialization(true);
    return human;
  }

  // A vehicle body whose driver is a DriverStatus.
  Collider* MakeVehicle(Game::Vehicle::DriverStatus*& driver, int layer = 0) {
    // The collider sits on a child, and the link from it to the driver runs through the hull's
    // VehicleStatus, the root vehicle and its CurrentDriver. The layer goes on the hull, since
    // that is the object struck. The driver is handed back through the reference so that tests can
    // compare it with LastHitOwner.
    GameObject* car = GameObject::Create("Car");
    auto* vehicle = car->AddComponent<Game::Vehicle::DrivableVehicle>();
    GameObject* hull = GameObject::Create("Hull", car->transform());
    hull->SetLayer(layer);
    auto* box = hull->AddComponent<BoxCollider>();
    auto* status = hull->AddComponent<Game::Vehicle::VehicleStatus>();
    status->rootDrivableVehicle = vehicle;
    driver = GameObject::Create("Driver")->AddComponent<Game::Vehicle::DriverStatus>();
    vehicle->CurrentDriver = driver;
    return box;
  }

  static ContactPoint Contact(Vector3 normal) {
    ContactPoint c;
    c.point = {0, 1, 0};
    c.normal = normal;
    return c;
  }

  // Placed pickups of a kind.
  static int CountNamed(const std::string& kind) {
    // The count covers the whole world, including pickups from earlier cases, so callers compare
    // it with a count taken beforehand.
    int n = 0;
    for (auto* pickup : FindObjectsOfType<Game::GlobalComponent::PickUp>())
      if (pickup->kind == kind) ++n;
    return n;
  }

  TestWorld tw_;
};

struct ContactCase {
  const char* what;
  Vector3 relativeVelocity;
  Vector3 normal;  // from the other body toward the human
  int layer;
  bool boat, inWater, wakeUpTemplate;
  float damage;  // 0: no knock-down and no hit
};

TEST_F(HumanTest, ContactsKnockDownByTheSizeOfTheImpact) {
  // The limit lies above 17.7 and no higher than 19: 5.9 * 3 = 17.7 does nothing, while 19 knocks
  // down. Facing the hit doubles the speed, so 9.5 counts as 19 and 8.5 as 17; the BigDynamic
  // layer makes 6.5 count as 19.5. The weighted value is also the damage dealt. The last three
  // rows repeat an impact of 19 under conditions that cancel it.
  const ContactCase cases[] = {
      {"19 from the side", {19, 0, 0}, {1, 0, 0}, 0, false, false, true, 19},
      {"17 from the side", {17, 0, 0}, {1, 0, 0}, 0, false, false, true, 0},
      {"facing the hit doubles", {0, 0, -9.5f}, {0, 0, -1}, 0, false, false, true, 19},
      {"facing 8.5 stays below", {0, 0, -8.5f}, {0, 0, -1}, 0, false, false, true, 0},
      {"BigDynamic triples", {6.5f, 0, 0}, {1, 0, 0}, kBigDynamic, false, false, true, 19.5f},
      {"BigDynamic 5.9 stays below", {5.9f, 0, 0}, {1, 0, 0}, kBigDynamic, false, false, true, 0},
      {"the other sign harms alike", {-19, 0, 0}, {1, 0, 0}, 0, false, false, true, 19},
      {"a boat", {19, 0, 0}, {1, 0, 0}, 0, true, false, true, 0},
      {"in water", {19, 0, 0}, {1, 0, 0}, 0, false, true, true, 0},
      {"no wake-up template", {19, 0, 0}, {1, 0, 0}, 0, false, false, false, 0},
  };
  for (const ContactCase& c : cases) {
    SCOPED_TRACE(c.what);
    Human* human = MakeHuman(c.wakeUpTemplate);
    human->IsInWater = c.inWater;
    Game::Vehicle::DriverStatus* driver = nullptr;
    Collider* other = MakeVehicle(driver, c.layer);
    if (c.boat) other->gameObject()->AddComponent<Game::Vehicle::Boat>();
    // KnockDownByContact runs only after a true answer; a false one must leave health, ragdoll and
    // the active flag as they were.
    const bool goesOn = human->ContactStep(other, c.relativeVelocity, Contact(c.normal));
    if (goesOn) human->KnockDownByContact();
    EXPECT_EQ(goesOn, c.damage > 0);
    EXPECT_FLOAT_EQ(human->Health.Current, human->Health.Max - c.damage);
    EXPECT_EQ(human->CurrentRagdoll() != nullptr, c.damage > 0);
    EXPECT_EQ(human->gameObject()->ActiveSelf(), c.damage == 0);
    if (c.damage > 0) {
      EXPECT_EQ(human->LastDamageType, DamageType::Collision);
      EXPECT_EQ(human->LastHitOwner.Get(), driver);
      EXPECT_TRUE(tw_.log().Contains("Replcccing ragdoll"));
      // The wake-up controller rides on the ragdoll's hips.
      auto* wakeUp = human->CurrentRagdoll()->GetComponentInChildren<RagdollWakeUper>();
      ASSERT_NE(wakeUp, nullptr);
      EXPECT_EQ(wakeUp->transform()->Parent(), human->GetRagdollHips());
      EXPECT_EQ(wakeUp->mainObject.Get(), human->gameObject());
    }
  }
}

TEST_F(HumanTest, AProtectedHumanTakesTheHitButStaysOnItsFeet) {
  Human* human = MakeHuman();
  human->SetRDCollInvul(true);
  Game::Vehicle::DriverStatus* driver = nullptr;
  Collider* other = MakeVehicle(driver);
  // Protection does not stop the contact from counting: the answer is still true and the impact of
  // 30 takes health from 100 to 70. What it holds back is the swap for the ragdoll.
  ASSERT_TRUE(human->ContactStep(other, {30, 0, 0}, Contact({1, 0, 0})));
  human->KnockDownByContact();
  EXPECT_FLOAT_EQ(human->Health.Current, 70);
  EXPECT_EQ(human->CurrentRagdoll(), nullptr);
}

TEST_F(HumanTest, AHardHitLaunchesTheRagdollAtSevenTimesTheHitVector) {
  Human* human = MakeHuman();
  // ReplaceOnRagdoll works out the launch from these two fields, so they are set by hand in place
  // of a real hit. The damage of 100 is cut to 35, and a fifth of that along the hit vector gives
  // 7.
  human->LastHitVector = {1, 0, 0};
  human->LastDamage = 100;
  human->ReplaceOnRagdoll(true, false);
  EXPECT_FLOAT_EQ(human->LastDamage, 35);
  EXPECT_FLOAT_EQ(human->velocityDamage.x, 7);
  Transform* hips = human->GetRagdollHips();
  ASSERT_NE(hips, nullptr);
  EXPECT_FLOAT_EQ(hips->GetComponent<Rigidbody>()->Velocity().x, 7);
  // Posed like the model: the hips stand where the model's do.
  EXPECT_NEAR(hips->Position().y, 0.9f, 1e-4f);
}

TEST_F(HumanTest, TheRagdollGoesOnAsTheBodyMovedPlusTheHitsLaunch) {
  struct Case {
    const char* what;
    Vector3 bodyVelocity;
    bool kinematic;
    Vector3 expected;  // the hips' velocity after the swap, with a hit of 10 along up
  };
  // A hit of 10 adds 10 / 5 = 2 along up, so a body falling at -15 goes on at -13 and keeps its
  // sideways 3. For a kinematic body the stored velocity is left out and just the 2 remains.
  const Case cases[] = {
      {"a fall at 15 m/s keeps falling", {3, -15, 0}, false, {3, -13, 0}},
      {"a body at rest is only launched", {0, 0, 0}, false, {0, 2, 0}},
      {"a kinematic body's velocity is not its motion", {3, -15, 0}, true, {0, 2, 0}},
  };
  for (const Case& c : cases) {
    Human* human = MakeHuman();
    auto* body = human->gameObject()->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetIsKinematic(c.kinematic);
    tw_.Frames(1);
    // Set after the frame, with no physics step before the swap, so the ragdoll starts from
    // exactly this value.
    body->SetVelocity(c.bodyVelocity);
    human->LastHitVector = {0, 1, 0};
    human->LastDamage = 10;
    human->ReplaceOnRagdoll(true, false);
    Transform* hips = human->GetRagdollHips();
    ASSERT_NE(hips, nullptr) << c.what;
    const Vector3 v = hips->GetComponent<Rigidbody>()->Velocity();
    EXPECT_NEAR(v.x, c.expected.x, 1e-4f) << c.what;
    EXPECT_NEAR(v.y, c.expected.y, 1e-4f) << c.what;
    EXPECT_NEAR(v.z, c.expected.z, 1e-4f) << c.what;
  }
}

TEST_F(HumanTest, TheSpeedCheckKnocksDownForFastHorizontalMovesOnly) {
  Human* human = MakeHuman();
  Transform* t = human->transform();
  // The first two checks after enabling are the grace period.
  for (int i = 1; i <= 2; ++i) {
    // Both moves are 23 m across, the same distance that knocks the human down further below, so
    // only the grace period keeps it standing here.
    t->SetPosition({23.0f * static_cast<float>(i), 0, 0});
    human->VelocityCheck();
  }
  EXPECT_EQ(human->CurrentRagdoll(), nullptr);
  t->SetPosition({46, -30, 0});  // a 30 m fall
  human->VelocityCheck();
  EXPECT_EQ(human->CurrentRagdoll(), nullptr);
  t->SetPosition({69, -30, 0});  // 23 m across
  human->VelocityCheck();
  EXPECT_NE(human->CurrentRagdoll(), nullptr);
  EXPECT_TRUE(tw_.log().Contains("replaing ragdoll"));
}

struct DropCase {
  const char* what;
  float playerHealth;
  bool ranged;
  int money, ammo, health;
};

TEST_F(HumanTest, ADeadHumanDropsByThePlayersHealthAndItsWeapon) {
  // Money drops in each case. A health pack comes with the player at 40 but not at 60, and at 60
  // the ammo depends on the weapon being ranged.
  const DropCase cases[] = {
      {"player at 40", 40, false, 1, 0, 1},
      {"player at 60, ranged", 60, true, 1, 1, 0},
      {"player at 60, melee", 60, false, 1, 0, 0},
  };
  Human* player = MakeHuman();
  // The drops follow the registered player's health, not the dying human's, so the player has to
  // be known before the first death.
  EntityManager::Instance().RegisterPlayer(player);
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.what);
    const int money = CountNamed("Money"), ammo = CountNamed("Ammo"), health = CountNamed("Health");
    player->Health.Current = c.playerHealth;
    Human* human = MakeHuman();
    auto* weapons = human->gameObject()->AddComponent<Game::Weapons::WeaponController>();
    GameObject* gun = GameObject::Create("Gun", human->transform());
    if (c.ranged)
      gun->AddComponent<Game::Weapons::RangedWeapon>()->AmmoType = Game::Weapons::AmmoTypes::Pistol;
    else
      gun->AddComponent<Game::Weapons::MeleeWeapon>();
    weapons->currentWeapon = gun->GetComponent<Game::Weapons::Weapon>();
    // MakeHuman ran Initialization before the weapon controller existed, so it is run again with
    // the controller and gun in place.
    human->Initialization(true);
    human->Die();
    EXPECT_TRUE(human->Dead);
    EXPECT_EQ(CountNamed("Money") - money, c.money);
    EXPECT_EQ(CountNamed("Ammo") - ammo, c.ammo);
    EXPECT_EQ(CountNamed("Health") - health, c.health);
    // A death leaves a ragdoll that does not wake.
    ASSERT_NE(human->CurrentRagdoll(), nullptr);
    EXPECT_EQ(human->CurrentRagdoll()->GetComponentInChildren<RagdollWakeUper>(), nullptr);
  }
}

// Protection is a counter, not a flag: two on and one off still protect. The surplus off must stop
// at 0, because from -1 the next on would only reach 0 and leave the human unprotected.
TEST_F(HumanTest, KnockDownProtectionStacks) {
  Human* human = MakeHuman();
  human->SetRDCollInvul(true);
  human->SetRDCollInvul(true);
  human->SetRDCollInvul(false);
  EXPECT_TRUE(human->RDCollInvul());
  human->SetRDCollInvul(false);
  human->SetRDCollInvul(false);  // never below 0
  EXPECT_FALSE(human->RDCollInvul());
  human->SetRDCollInvul(true);
  EXPECT_TRUE(human->RDCollInvul());
  // Full protection is tracked apart from the collision kind, so switching it on and off leaves
  // the earlier collision protection in force.
  human->SetRDFullInvul(true);
  EXPECT_TRUE(human->RDFullInvul());
  human->SetRDFullInvul(false);
  EXPECT_TRUE(human->RDCollInvul());
  EXPECT_FALSE(human->RDExpInvul());
}

TEST_F(HumanTest, AHitWithAnOwnerRaisesAnAlarmWithRangeZero) {
  Human* human = MakeHuman();
  Game::Vehicle::DriverStatus* driver = nullptr;
  MakeVehicle(driver);
  const std::size_t before = EntityManager::Instance().Alarms().size();
  // Without an owner there is no disturber to report, so the count stays the same; the hit by the
  // driver adds exactly one alarm.
  human->OnHit(DamageType::Bullet, nullptr, 5, {}, {}, 0);
  EXPECT_EQ(EntityManager::Instance().Alarms().size(), before);
  human->OnHit(DamageType::Bullet, driver, 5, {}, {}, 0);
  ASSERT_EQ(EntityManager::Instance().Alarms().size(), before + 1);
  const auto& alarm = EntityManager::Instance().Alarms().back();
  EXPECT_EQ(alarm.disturber, driver);
  EXPECT_EQ(alarm.victim, human);
  EXPECT_FLOAT_EQ(alarm.range, 0);
}

TEST_F(HumanTest, TheWakeUpStandsTheHumanUpAtTheHipsWithItsHealth) {
  Human* human = MakeHuman();
  // This is the health at the moment of the swap and the value the human gets back. The 1 written
  // below, while the human is switched off, is overwritten on waking.
  human->Health.Current = 60;
  human->transform()->SetPosition({5, 0, 0});
  human->ReplaceOnRagdoll(true, false);
  ASSERT_FALSE(human->gameObject()->ActiveSelf());
  // The pointer is kept now because CurrentRagdoll is null after the wake-up, when the ragdoll is
  // switched off.
  GameObject* ragdoll = human->CurrentRagdoll();
  human->Health.Current = 1;  // the character's own health is not what it gets back
  tw_.Seconds(3.2f);
  EXPECT_TRUE(human->gameObject()->ActiveSelf());
  EXPECT_FLOAT_EQ(human->Health.Current, 60);
  EXPECT_EQ(human->CurrentRagdoll(), nullptr);
  EXPECT_FALSE(ragdoll->ActiveSelf());
  // Physics may shift the hips while the ragdoll lies there, hence the wide tolerance around the
  // starting x of 5.
  EXPECT_NEAR(human->transform()->Position().x, 5, 0.5f);
  EXPECT_TRUE(tw_.log().Contains("Human stands up"));
}

TEST_F(HumanTest, FootstepsWithoutClipsPlayNothing) {
  Human* human = MakeHuman();
  auto* controller = human->gameObject()->AddComponent<AnimationController>();
  auto* sensor = human->gameObject()->AddComponent<SurfaceSensor>();
  controller->SurfaceSensor = sensor;
  human->animController = controller;
  // Grounded and moving forward, the human would make a step if it had clips, so the empty clip
  // list is what keeps it silent.
  sensor->SetAboveGround(true);
  controller->forwardAmount = 1;
  human->Footsteps();
  ASSERT_NE(human->AudioSource.Get(), nullptr);
  EXPECT_EQ(human->AudioSource->Clip(), nullptr);
  EXPECT_FALSE(human->AudioSource->IsPlaying());
}

TEST_F(HumanTest, SwimmingEasesToTheSurfaceAndPutsTheWeaponAway) {
  Human* human = MakeHuman();
  auto* controller = human->gameObject()->AddComponent<AnimationController>();
  auto* sensor = human->gameObject()->AddComponent<SurfaceSensor>();
  controller->SurfaceSensor = sensor;
  human->animController = controller;
  auto* weapons = human->gameObject()->AddComponent<Game::Weapons::WeaponController>();
  human->Initialization(true);
  GameObject* bat = GameObject::Create("Bat", human->transform());
  weapons->currentWeapon = bat->AddComponent<Game::Weapons::MeleeWeapon>();
  // The hands are the only slot in the set, so they are what Swim has to switch to when it puts
  // the bat away.
  Game::Weapons::WeaponSlot fistsSlot;
  fistsSlot.WeaponInstance =
      GameObject::Create("Hands", human->transform())->AddComponent<Game::Weapons::MeleeWeapon>();
  weapons->WeaponSet.Slots.push_back(fistsSlot);
  sensor->waterHeight = 2;
  // The easing scales with the frame time, so a frame has to pass first; with a delta of zero the
  // human would not move at all.
  tw_.Frames(1);
  ASSERT_GT(Time::DeltaTime(), 0);
  human->Swim();
  // Toward 2 - 1.6 by the step's share of the rate.
  const float t = std::min(1.0f, human->SwimLerpMult * Time::DeltaTime());
  // The human starts at y = 0, so one call covers the share t of the 0.4 up to the target. The cap
  // of 1 on t keeps a long frame from overshooting.
  EXPECT_NEAR(human->transform()->Position().y, 0.4f * t, 1e-4f);
  EXPECT_EQ(weapons->CurrentWeapon(), fistsSlot.WeaponInstance.Get());
  EXPECT_TRUE(tw_.log().Contains("In the water"));
  // Fists already in hand stay there.
  bat->SetName("Fists");
  // The same weapon was switched away while it was named Bat; under the name Fists it is kept.
  weapons->currentWeapon = bat->GetComponent<Game::Weapons::MeleeWeapon>();
  human->Swim();
  EXPECT_EQ(weapons->CurrentWeapon(), bat->GetComponent<Game::Weapons::Weapon>());
  // Drowning costs DamagePerDrow per second times the multiplier.
  human->Drowning(0, 2);
  // 10 per second times 2 makes 20 per second, so a frame of 0.02 s would cost 0.4 health.
  EXPECT_NEAR(human->Health.Current, 100 - 10 * 2 * Time::DeltaTime(), 1e-3f);
  EXPECT_EQ(human->LastDamageType, DamageType::Water);
}

// Runs the human's footsteps inside each fixed step, as its owner does.
class FootstepsOwner : public Component {
 public:
  // Must be set before the first fixed step, because FixedUpdate uses it directly.
  Human* human = nullptr;
  void FixedUpdate() override { human->Footsteps(); }
};

TEST_F(HumanTest, FootstepsPlayInTurnAtTheWalkingRate) {
  Human* human = MakeHuman();
  auto* controller = human->gameObject()->AddComponent<AnimationController>();
  auto* sensor = human->gameObject()->AddComponent<SurfaceSensor>();
  controller->SurfaceSensor = sensor;
  human->animController = controller;
  // 22050 samples at 44100 per second last half a second. With two clips the index runs 0, 1 and
  // back to 0.
  human->footsteps = {AudioClip::Create("left", 22050, 1, 44100), AudioClip::Create("right", 22050, 1, 44100)};
  controller->forwardAmount = 1;  // a rate of 2: a half-second clip every quarter second
  // Raises the sensor's position above the feet, so it starts over the ground surface and not
  // level with it.
  sensor->TransformPositionOffset = {0, 0.5f, 0};
  human->gameObject()->AddComponent<FootstepsOwner>()->human = human;
  tw_.Seconds(0.1f);
  EXPECT_EQ(human->AudioSource->Clip(), nullptr);  // in the air: no steps
  GameObject* ground = GameObject::Create("Ground");
  // A box 1 high centred at -0.5 has its top at y = 0, right under the human's feet.
  ground->transform()->SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->SetSize({10, 1, 10});
  // Two fixed steps of 0.02 s give the sensor time to find the new ground and the first clip time
  // to start.
  tw_.Seconds(0.04f);
  ASSERT_NE(human->AudioSource->Clip(), nullptr);
  EXPECT_EQ(human->AudioSource->Clip()->Name(), "left");
  EXPECT_EQ(human->footstepIndex, 0);
  const std::size_t shots = human->AudioSource->OneShotCount();
  tw_.Seconds(0.3f);
  EXPECT_EQ(human->footstepIndex, 1);
  EXPECT_EQ(human->SplashIndex, 0);  // no splashes: the index stays in range
  EXPECT_GT(human->AudioSource->OneShotCount(), shots);
  // When the clip has played out, the next one starts.
  tw_.Seconds(0.25f);
  EXPECT_EQ(human->AudioSource->Clip()->Name(), "right");
  tw_.Seconds(0.25f);
  EXPECT_EQ(human->footstepIndex, 0);  // wrapped
}

}  // namespace
