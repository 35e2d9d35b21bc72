// Ranged weapons and the aiming service: attack states, ammunition, shots, casts and auto-aim.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/ads/HelpfullAdsManager.h"
#include "game/characters/damage/HitEntity.h"
#include "game/characters/entities/EntityManager.h"
#include "game/characters/factions/FactionsManager.h"
#include "game/characters/movement/AnimationController.h"
#include "game/characters/player/Player.h"
#include "game/characters/player/PlayerInteractionsManager.h"
#include "game/characters/player/PlayerManager.h"
#include "game/foundation/profile/BaseProfile.h"
#include "game/vehicles/VehicleStatus.h"
#include "game/weapons/RangedWeapon.h"
#include "game/weapons/TargetManager.h"
#include "game/weapons/WeaponController.h"
#include "game/weapons/WeaponManager.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;
using Game::Ads::HelpfullAdsManager;
using Game::Ads::HelpfullAdsType;
using Game::Character::EntityManager;
using Game::Character::Faction;
using Game::Character::FactionsManager;
using Game::Character::HitEntity;
using Game::Character::PlayerRelations;
using Game::Character::CharacterController::RangedAttackState;
using namespace Game::Weapons;

namespace {

constexpr int kCharacterLayer = 9;
// Equal to the fixed delta time set by the fixture, so a frame of this length matches one physics
// step.
constexpr float kStep = 0.02f;

// Keeps every hit the weapon reports.
struct Hits {
  // Repeats are kept, so the size counts hits and not distinct victims: eight pellets in one enemy
  // give eight entries.
  std::vector<HitEntity*> victims;
  // The handler captures this object by address, so it must stay in place for as long as the
  // weapon can fire. Assigning it replaces a handler set earlier.
  void Listen(Weapon* w) {
    w->InflictDamageEvent = [this](Weapon*, HitEntity*, HitEntity* victim, Vector3, Vector3, float) {
      victims.push_back(victim);
    };
  }
};

// Sets up what a shot depends on: faction relations, a camera and the aiming service. Tests add
// entities with Body and arm them with Gun, call Sync before casting, and use Cool to get past the
// delay between two shots.
class Shooting : public ::testing::Test {
 protected:
  Shooting() {
    Layers::SetName(kCharacterLayer, "Character");
    Time::SetFixedDeltaTime(kStep);
    factions_ = GameObject::Create("Factions")->AddComponent<FactionsManager>();
    // Assigned before the defaults are loaded, so that loading can take it in. It makes gangs
    // hostile to the player.
    factions_->PlayerDefaultRelations = {PlayerRelations{Faction::Gang, -10}};
    factions_->LoadDefaultFactionsValues();
    auto* camObject = GameObject::Create("Camera");
    // Without a rotation the camera looks along +z, so the centre of the screen follows the line x
    // = 0, y = 1.5. Many positions in the tests are chosen to lie on that line or off it.
    camObject->transform()->SetPosition({0, 1.5f, -3});
    camera_ = camObject->AddComponent<Camera>();
    // Also the length of a cast that is given no distance of its own, which is where the 100 in
    // later tests comes from.
    camera_->SetFarClipPlane(100);
    targets_ = GameObject::Create("Targets")->AddComponent<TargetManager>();
    targets_->Camera = camera_;
    // Shots may hit any layer, while the search for an aiming target sees the character layer
    // alone.
    targets_->ShootingLayerMask = Physics::AllLayers;
    targets_->AimingLayerMask = LayerMask::Of(kCharacterLayer);
  }
  // Layer names are global, so they are put back for the next test. The body runs before the
  // members are destroyed, while the world still exists.
  ~Shooting() override { Layers::Reset(); }

  // A damageable box on the "Character" layer, 1 m across, its centre at the position.
  template <class T = HitEntity>
  T* Body(const char* name, Faction faction, Vector3 at, Vector3 size = {1, 2, 1}) {
    // With the default size the box reaches 0.5 m towards the camera: a body at z = 10 is hit at z
    // = 9.5. The type may be a subclass of HitEntity, as for the car below.
    auto* go = GameObject::Create(name);
    go->SetLayer(kCharacterLayer);
    go->transform()->SetPosition(at);
    go->AddComponent<BoxCollider>()->SetSize(size);
    T* e = go->AddComponent<T>();
    // Set before Initialization, so the entity is initialised with its final side.
    e->Faction = faction;
    e->Initialization(true);
    return e;
  }
  // A gun held by the owner, its muzzle at the owner's right hand, pointing ahead.
  RangedWeapon* Gun(HitEntity* owner, int capacity = 30, int cartridge = 5, int reserve = 10) {
    auto* go = GameObject::Create("Gun", owner->transform());
    auto* muzzle = GameObject::Create("Muzzle", go->transform());
    // Local to the owner: for an owner at (0, 1, 0) the muzzle is at (0.3, 2.4, 0.6). Targets
    // meant for it are placed around x = 0.3, y = 2.4.
    muzzle->transform()->SetLocalPosition({0.3f, 1.4f, 0.6f});
    auto* gun = go->AddComponent<RangedWeapon>();
    gun->AmmoCartridgeCapacity = capacity;
    gun->ammoInCartridgeCount = cartridge;
    gun->AmmoOutOfCartridgeCount = reserve;
    gun->AttackDelay = 0.1f;
    gun->AttackDistance = 50;
    tw_.Frames(1);  // Start finds the muzzle
    // Init leaves a cartridge that still holds rounds as it is, so a default gun begins with 5 in
    // it and 10 in reserve.
    gun->Init();
    return gun;
  }
  // Needed after bodies are created or moved and before a cast, so that the queries work with
  // their current positions.
  void Sync() { Physics::SyncTransforms(); }
  // 0.15 s is just over the AttackDelay of 0.1 s that Gun sets, so the next attack is allowed.
  void Cool() { tw_.Seconds(0.15f, kStep); }

  // Declaration order matters: the preferences are set up before the world and outlive it, since
  // members are destroyed in reverse. The world is also ready before the constructor body creates
  // objects in it.
  ScopedPrefs prefs_;
  TestWorld tw_;
  FactionsManager* factions_ = nullptr;
  Camera* camera_ = nullptr;
  TargetManager* targets_ = nullptr;
};

}  // namespace

// ---- the attack state

TEST_F(Shooting, TheAttackStateAnswersInItsOrder) {
  // Walks one gun through its states in a single run; each step relies on the ammunition and the
  // cooldown left by the step before.
  HitEntity* shooter = Body("Shooter", Faction::Police, {0, 1, 0});
  RangedWeapon* gun = Gun(shooter);
  Sync();
  EXPECT_EQ(gun->GetRangedAttackState(), RangedAttackState::Shoot);
  // A friendly in the way along the owner's forward holds the fire and spends nothing.
  HitEntity* friendOnLine = Body("Friend", Faction::Police, {0.3f, 2, 5});
  Sync();
  // The friend's box spans y 1 to 3 and x -0.2 to 0.8, so it covers the line straight ahead of the
  // muzzle at (0.3, 2.4).
  EXPECT_EQ(gun->GetRangedAttackState(), RangedAttackState::ShootInFriendly);
  gun->Attack(shooter, Vector3::Forward());
  EXPECT_EQ(gun->ammoInCartridgeCount, 5);
  Destroy(friendOnLine->gameObject());
  // Destroy needs a frame to complete; until then the friend could still block the line.
  tw_.Frames(1);
  Sync();
  // Within the delay Idle; then a bullet: Shoot.
  gun->Attack(shooter, Vector3::Forward());
  EXPECT_EQ(gun->ammoInCartridgeCount, 4);
  EXPECT_EQ(gun->GetRangedAttackState(), RangedAttackState::Idle);
  Cool();
  EXPECT_EQ(gun->GetRangedAttackState(), RangedAttackState::Shoot);
  // Empty with a reserve: the reload starts and the state says so until it ends.
  gun->ammoInCartridgeCount = 0;
  // Asking for the state is not a pure read: on an empty cartridge with a reserve the question
  // itself starts the reload. The second call shows that asking again during the reload changes
  // nothing.
  EXPECT_EQ(gun->GetRangedAttackState(), RangedAttackState::Recharge);
  EXPECT_TRUE(gun->IsRecharging);
  EXPECT_EQ(gun->GetRangedAttackState(), RangedAttackState::Recharge);
  // Long enough for the gun's default reload delay, which this test leaves alone.
  tw_.Seconds(1.1f, kStep);
  EXPECT_EQ(gun->GetRangedAttackState(), RangedAttackState::Shoot);
  // Empty without a reserve: Idle, nothing starts.
  gun->ammoInCartridgeCount = 0;
  gun->AmmoOutOfCartridgeCount = 0;
  EXPECT_EQ(gun->GetRangedAttackState(), RangedAttackState::Idle);
  EXPECT_FALSE(gun->IsRecharging);
}

TEST_F(Shooting, AnEnergyGunReloadingAnswersIdleAndOnlyThePlayersCurrentFiniteGunOffersHelp) {
  // Offers are made as a side effect of asking an empty gun for its state. Their running count
  // therefore tells which of the calls below led to one.
  auto* help = GameObject::Create("Help")->AddComponent<HelpfullAdsManager>();
  auto* playerObject = GameObject::Create("Hero");
  playerObject->SetLayer(kCharacterLayer);
  auto* player = playerObject->AddComponent<Game::Character::Player>();
  player->Faction = Faction::Player;
  auto* wc = playerObject->AddComponent<WeaponController>();
  RangedWeapon* gun = Gun(player, 30, 0, 0);
  RangedWeapon* spare = Gun(player, 30, 0, 0);
  wc->Weapons = {Ref<Weapon>(gun), Ref<Weapon>(spare)};
  // Makes the first gun the current one; the spare has the same empty cartridge and reserve and
  // differs only in that.
  wc->InitWeapon(0);
  ASSERT_EQ(gun->player.Get(), player);
  EXPECT_EQ(gun->GetRangedAttackState(), RangedAttackState::Idle);
  EXPECT_EQ(spare->GetRangedAttackState(), RangedAttackState::Idle);  // not the current gun: no offer
  ASSERT_EQ(help->offers.size(), 1u);
  EXPECT_EQ(help->offers[0], HelpfullAdsType::Ammo);
  // With unlimited ammunition the reserve of 0 no longer matters: the gun reloads instead of
  // asking for help, and the count stays at 1.
  gun->IsFiniteAmmo = false;
  gun->ammoInCartridgeCount = 0;
  EXPECT_EQ(gun->GetRangedAttackState(), RangedAttackState::Recharge);  // an unlimited gun reloads
  EXPECT_EQ(help->offers.size(), 1u);
  // The reload is cancelled by hand, which saves waiting for it and lets the next state be judged
  // afresh.
  gun->IsRecharging = false;
  gun->IsFiniteAmmo = true;
  // An energy gun pays in stamina: below one shot's cost it is empty, and reloading answers Idle.
  gun->EnergyCost = 30;
  player->stats.stamina.Setup(20, 100);
  gun->AmmoOutOfCartridgeCount = 4;
  // The method, unlike the field with the similar name, counts the shots that stamina pays for: 20
  // / 30 gives 0.
  EXPECT_EQ(gun->AmmoInCartridgeCount(), 0);
  EXPECT_EQ(gun->GetRangedAttackState(), RangedAttackState::Idle);
  EXPECT_TRUE(gun->IsRecharging);
  gun->IsRecharging = false;
  // With the reserve gone as well there is nothing to reload from, so help is offered, this time
  // for stamina and not for ammunition.
  gun->AmmoOutOfCartridgeCount = 0;
  gun->GetRangedAttackState();
  ASSERT_EQ(help->offers.size(), 2u);
  EXPECT_EQ(help->offers[1], HelpfullAdsType::Stamina);
  player->stats.stamina.Setup(95, 100);
  // 95 / 30 is 3.17, and only whole shots count. Spending one below takes its full cost: 95 - 30 =
  // 65.
  EXPECT_EQ(gun->AmmoInCartridgeCount(), 3);
  gun->ChangeAmmo(-1);
  EXPECT_FLOAT_EQ(player->stats.stamina.Current, 65);
}

TEST_F(Shooting, ThePlayersOwnBodyAcrossTheCrosshairIsNoFriendInTheWay) {
  auto* playerObject = GameObject::Create("Hero");
  playerObject->SetLayer(kCharacterLayer);
  // The hero's box crosses the line from the camera at z = -0.5, so a cast that stopped at the
  // first collider would end on the player.
  playerObject->AddComponent<BoxCollider>()->SetSize({1, 2, 1});
  playerObject->transform()->SetPosition({0, 1.5f, 0});
  auto* player = playerObject->AddComponent<Game::Character::Player>();
  player->Faction = Faction::Player;
  RangedWeapon* gun = Gun(player);
  ASSERT_TRUE(gun->player);
  targets_->CrosshairStart = RectTransform::Create("Start");
  // The centre of the screen, so the friend check looks along x = 0, y = 1.5, through the hero and
  // on to the ally.
  targets_->CrosshairStart->transform()->SetPosition({Screen::Width() * 0.5f, Screen::Height() * 0.5f, 0});
  Sync();
  EXPECT_EQ(gun->GetRangedAttackState(), RangedAttackState::Shoot);
  // Another of the player's side under the crosshair, beyond the hero, holds the fire.
  Body("Ally", Faction::Player, {0, 1.5f, 6});
  Sync();
  EXPECT_EQ(gun->GetRangedAttackState(), RangedAttackState::ShootInFriendly);
}

// ---- ammunition

TEST_F(Shooting, AReloadMovesWhatFitsAndWaitsItsDelayOfGameTime) {
  HitEntity* owner = Body("Owner", Faction::Police, {0, 1, 0});
  // There is room for 25 rounds but only 10 in reserve, so the reload moves 10 and ends at 15 and
  // 0.
  RangedWeapon* gun = Gun(owner, 30, 5, 10);
  gun->RechargeDelay = 1;
  int started = 0, done = 0;
  gun->RechargeStartedEvent = [&](Weapon*) { ++started; };
  gun->RechargeSuccessfullEvent = [&](Weapon*) { ++done; };
  // The started event fires at once, the success event only when the delay is over; the two
  // counters tell them apart.
  gun->CheckRecharge();
  EXPECT_TRUE(gun->IsRecharging);
  EXPECT_EQ(started, 1);
  Time::SetTimeScale(0.5f);
  tw_.Seconds(1.5f, kStep);  // 0.75 s of game time
  EXPECT_EQ(done, 0);
  // Another 0.6 s at half speed adds 0.3 s, 1.05 s in all, which passes the delay of 1 s.
  tw_.Seconds(0.6f, kStep);
  Time::SetTimeScale(1);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(gun->IsRecharging);
  EXPECT_EQ(gun->ammoInCartridgeCount, 15);
  EXPECT_EQ(gun->AmmoOutOfCartridgeCount, 0);
  // The total of cartridge and reserve, while the text below shows the two apart.
  EXPECT_EQ(gun->AmmoCount(), 15);
  EXPECT_EQ(gun->AmmoCountText(), "15 / 0");
  EXPECT_NEAR(gun->GetRechargeStatus(), 1, 0.05f);
}

TEST_F(Shooting, PuttingAGunAwayPoursItsCartridgeBackAndTakingItOutReloadsAtOnce) {
  HitEntity* owner = Body("Owner", Faction::Police, {0, 1, 0});
  RangedWeapon* gun = Gun(owner, 30, 7, 3);
  // The 7 rounds join the 3 in reserve, so no ammunition is lost when weapons are switched.
  gun->DeInit();
  EXPECT_EQ(gun->ammoInCartridgeCount, 0);
  EXPECT_EQ(gun->AmmoOutOfCartridgeCount, 10);
  gun->Init();
  // Taking the gun out moves the rounds without the reload delay: all 10 are there already and no
  // reload is running.
  EXPECT_FALSE(gun->IsRecharging);
  EXPECT_EQ(gun->ammoInCartridgeCount, 10);
  EXPECT_EQ(gun->AmmoOutOfCartridgeCount, 0);
  // A positive change goes to the reserve.
  gun->ChangeAmmo(4);
  // The cartridge had room for 20 more, yet the 4 new rounds stay in reserve until a reload.
  EXPECT_EQ(gun->AmmoCountText(), "10 / 4");
}

TEST_F(Shooting, ATemporaryGunFillsToCapacityAndShowsTheCartridgeAlone) {
  HitEntity* owner = Body("Owner", Faction::Police, {0, 1, 0});
  RangedWeapon* gun = Gun(owner, 30, 2, 0);
  gun->IsFiniteAmmo = false;
  // Called directly to skip the delay. The 28 missing rounds come from nowhere, as the reserve is
  // 0.
  gun->RechargeFinish();
  EXPECT_EQ(gun->ammoInCartridgeCount, 30);
  EXPECT_EQ(gun->AmmoCountText(), "30");
  gun->DeInit();
  // Pouring back would turn the free rounds into a real reserve of 30.
  EXPECT_EQ(gun->AmmoOutOfCartridgeCount, 0);  // nothing poured back
}

// ---- shots

TEST_F(Shooting, AShotgunCastsEachPelletAndSpendsOneShell) {
  HitEntity* owner = Body("Owner", Faction::Police, {0, 1, 0});
  RangedWeapon* gun = Gun(owner);
  gun->RangedWeaponType = RangedWeaponType::Shotgun;
  gun->ShotgunBulletsCount = 8;
  gun->ScatterAngle = 3;
  // Start already ran inside Gun, before the angle was set, so it is called again to take the new
  // value in.
  gun->Start();
  gun->Tracer = GameObject::Create("Tracer");
  auto* visuals = GameObject::Create("Visuals")->AddComponent<WeaponManager>();
  // Wide enough for every pellet: from the muzzle to the front face at z = 7.5 it is 6.9 m, where
  // 3 degrees make about 0.36 m, against 1.5 m from the centre to the edge.
  Body("Enemy", Faction::Gang, {0.3f, 2.4f, 8}, {3, 3, 1});
  Sync();
  Hits hits;
  hits.Listen(gun);
  int after = 0;
  gun->AfterAttackEvent = [&](Weapon*) { ++after; };
  gun->Attack(owner, Vector3::Forward());
  // One shell goes for the whole shot, while the after-attack event, the traces and the hits come
  // once per pellet.
  EXPECT_EQ(gun->ammoInCartridgeCount, 4);
  EXPECT_EQ(after, 8);
  EXPECT_EQ(visuals->traces.size(), 8u);
  EXPECT_EQ(hits.victims.size(), 8u);
  // None at all is no shot.
  Cool();
  // The shell is still spent, from 4 to 3, but without pellets the after-attack event does not
  // fire again.
  gun->ShotgunBulletsCount = 0;
  gun->Attack(owner, Vector3::Forward());
  EXPECT_EQ(gun->ammoInCartridgeCount, 3);
  EXPECT_EQ(after, 8);
}

TEST_F(Shooting, ScatterZeroIsExactAndNoSeededShotLeavesTheConeScaledByTheStat) {
  auto* playerObject = GameObject::Create("Hero");
  auto* player = playerObject->AddComponent<Game::Character::Player>();
  Game::Character::Stats::StatsMas scatter;
  scatter.stat = Game::Character::Stats::StatsList::ScatterBullets;
  // The same factor at every level, so the player's level has no influence on the result.
  scatter.values.fill(0.5f);
  player->stats.upgradeValues = {scatter};
  RangedWeapon* gun = Gun(player);
  EXPECT_EQ(gun->GetScatterVector(), Vector3::Zero());
  gun->ScatterAngle = 10;
  gun->Start();
  // A fixed seed makes the thousand shots the same in each run, so the bounds below cannot fail by
  // chance.
  Random::Shared().InitState(7);
  // The stat scales the tangent, not the angle: tan 10 degrees is 0.176, half of it 0.088, and
  // that is an angle of 5.04 degrees.
  const float widest = std::atan(std::tan(10 * Mathf::Deg2Rad) * 0.5f);
  const Vector3 ahead = gun->Muzzle->Forward();
  float largest = 0;
  for (int i = 0; i < 1000; ++i) {
    const Vector3 shot = (ahead + gun->GetScatterVector()).Normalized();
    // Rounding can push the dot product of two unit vectors slightly above 1, where acos would
    // give NaN; the clamp prevents that.
    largest = std::max(largest, std::acos(std::clamp(Vector3::Dot(shot, ahead), -1.0f, 1.0f)));
  }
  EXPECT_LE(largest, widest + 1e-4f);
  EXPECT_GT(largest, widest * 0.8f);  // the cone is used, not a point
}

TEST_F(Shooting, OnlyThePlayersShotRaisesTheAlarmAtTheMuzzle) {
  // Only the change in the count is compared, so alarms that are already there do not matter.
  const std::size_t before = EntityManager::Instance().Alarms().size();
  HitEntity* npc = Body("Npc", Faction::Police, {0, 1, 0});
  RangedWeapon* npcGun = Gun(npc);
  npcGun->Attack(npc, Vector3::Forward());
  EXPECT_EQ(EntityManager::Instance().Alarms().size(), before);

  auto* playerObject = GameObject::Create("Hero");
  playerObject->transform()->SetPosition({5, 0, 0});
  auto* player = playerObject->AddComponent<Game::Character::Player>();
  RangedWeapon* gun = Gun(player);
  gun->Attack(player, Vector3::Forward());
  ASSERT_EQ(EntityManager::Instance().Alarms().size(), before + 1);
  // The newest alarm is at the back. It names the shooter and lies at the muzzle, not at the
  // player's feet.
  const auto& alarm = EntityManager::Instance().Alarms().back();
  EXPECT_EQ(alarm.disturber, player);
  EXPECT_FLOAT_EQ(alarm.range, 10);
  EXPECT_LT(Vector3::Distance(alarm.position, gun->Muzzle->Position()), 1e-4f);
}

TEST_F(Shooting, WithoutTheAimingServiceTheBulletAndTheCooldownAreSpentForNothing) {
  HitEntity* owner = Body("Owner", Faction::Police, {0, 1, 0});
  RangedWeapon* gun = Gun(owner);
  Body("Enemy", Faction::Gang, {0.3f, 2.4f, 8});
  Sync();
  Hits hits;
  hits.Listen(gun);
  // From here on targets_ points to a destroyed object and must not be used in this test.
  Destroy(targets_->gameObject());
  tw_.Frames(1);
  gun->Attack(owner, Vector3::Forward());
  // The enemy stands straight in front of the muzzle, so the empty hit list comes from the missing
  // service and not from a miss.
  EXPECT_EQ(gun->ammoInCartridgeCount, 4);
  EXPECT_TRUE(gun->IsOnCooldown());
  EXPECT_TRUE(hits.victims.empty());
}

// ---- casting

TEST_F(Shooting, ACastAnswersByWhatItMeets) {
  HitEntity* owner = Body("Owner", Faction::Police, {0, 1, 0});
  // Each row puts one body in the same place and changes only its side or whether it is dead.
  // Neutrals count as Enemy; friends and the dead give Default.
  struct Case {
    const char* label;
    Faction faction;
    bool dead;
    TargetType expected;
  } cases[] = {{"friendly", Faction::Police, false, TargetType::Default},
               {"dead", Faction::Gang, true, TargetType::Default},
               {"neutral", Faction::Mafia, false, TargetType::Enemy},
               {"hostile", Faction::Gang, false, TargetType::Enemy}};
  for (const Case& c : cases) {
    HitEntity* target = Body(c.label, c.faction, {0, 1, 10});
    target->Dead = c.dead;
    Sync();
    // The ray begins at z = 2, beyond the owner's own box, and meets the target's face at z = 9.5,
    // hence a length of 7.5.
    const CastResult& r = targets_->CastWithRay(owner, Ray({0, 1, 2}, Vector3::Forward()), 50);
    EXPECT_EQ(r.TargetType, c.expected) << c.label;
    // The entity is reported even when the type is Default, so callers have to look at the type
    // before they treat it as a target.
    EXPECT_EQ(r.HitEntity.Get(), target) << c.label;
    EXPECT_NEAR(r.RayLength, 7.5f, 1e-3f) << c.label;
    // Removed before the next row, whose body would otherwise stand inside this one.
    Destroy(target->gameObject());
    tw_.Frames(1);
  }
  // Its own collider first: Default, no entity.
  Sync();
  // Starting at z = -2, the ray runs into the owner's back at z = -0.5. The object is reported,
  // but not as an entity that was hit.
  const CastResult& own = targets_->CastWithRay(owner, Ray({0, 1, -2}, Vector3::Forward()), 50);
  EXPECT_EQ(own.TargetType, TargetType::Default);
  EXPECT_EQ(own.HitEntity.Get(), nullptr);
  EXPECT_EQ(own.TargetObject.Get(), owner->gameObject());
  // Nothing: None at full length; 0 stands for the camera's far clip.
  const CastResult& none = targets_->CastWithRay(owner, Ray({0, 1, 2}, Vector3::Up()), 0);
  EXPECT_EQ(none.TargetType, TargetType::None);
  EXPECT_FLOAT_EQ(none.RayLength, 100);
  // 100 m straight up from (0, 1, 2) ends at (0, 101, 2), so a miss still has a usable end point.
  EXPECT_LT(Vector3::Distance(none.HitPosition, {0, 101, 2}), 1e-3f);
}

TEST_F(Shooting, AShotAtACarReachesWhoeverSitsUpTo4MetresBehindTheHit) {
  HitEntity* owner = Body("Owner", Faction::Player, {0, 1, 0});
  // One distance on each side of the limit: at 3.9 the driver is hit, at 4.1 the car itself.
  for (const float behind : {3.9f, 4.1f}) {
    // The car is only 0.2 m deep, with its near face at z = 9.9, so the driver stands clear behind
    // it and not inside.
    auto* car = Body<Game::Vehicle::VehicleStatus>("Car", Faction::NoneFaction, {0, 1, 10}, {2, 1.5f, 0.2f});
    // Moves the car off the character layer; shots still meet it, as the shooting mask covers all
    // layers.
    car->gameObject()->SetLayer(0);
    // The driver's front face stands `behind` metres past the car's near face.
    HitEntity* driver = Body("Driver", Faction::NoneFaction, {0, 1, 9.9f + behind + 0.5f});
    Sync();
    const CastResult& r = targets_->CastWithRay(owner, Ray({0, 1, 2}, Vector3::Forward()), 50);
    EXPECT_EQ(r.TargetType, TargetType::Enemy);
    EXPECT_EQ(r.HitEntity.Get(), behind < 4 ? driver : static_cast<HitEntity*>(car)) << behind;
    Destroy(car->gameObject());
    Destroy(driver->gameObject());
    tw_.Frames(1);
  }
}

TEST_F(Shooting, ThePlayersShotLeavesFromItsOwnPlaneAtHoldHeightAndNeverBackwards) {
  auto* playerObject = GameObject::Create("Hero");
  auto* player = playerObject->AddComponent<Game::Character::Player>();
  RangedWeapon* gun = Gun(player);
  // A wall wide and high enough to fill the line of both the camera and the gun, with its near
  // face at z = 19.5.
  Body("Wall", Faction::NoneFaction, {0, 1, 20}, {20, 10, 1});
  Sync();
  Vector3 dir;
  const CastResult& r = targets_->ShootFromCamera(player, Vector3::Zero(), dir, 50, gun, true);
  // From (muzzle x, hold height, 0) in the owner's space towards what the camera sees.
  const Vector3 origin{0.3f, 1, 0};
  EXPECT_EQ(r.TargetType, TargetType::Enemy);  // the wall's entity has no faction: neutral
  // Start plus direction times length must end on the hit point, which ties the three results
  // together and confirms where the shot began.
  EXPECT_LT(Vector3::Distance(origin + dir * r.RayLength, r.HitPosition), 1e-3f);
  EXPECT_NEAR(r.HitPosition.z, 19.5f, 1e-3f);
  // A camera in front of the character looking back at it: the shot goes along the camera's forward.
  camera_->transform()->SetPosition({0, 1.5f, 5});
  camera_->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
  targets_->ShootFromCamera(player, Vector3::Zero(), dir, 50, gun, true);
  EXPECT_LT(Vector3::Distance(dir, camera_->transform()->Forward()), 1e-4f);
  // Unless the gun ignores its muzzle's direction: then it shoots back at what the camera sees.
  gun->IgnoreMuzzleDirection = true;
  targets_->ShootFromCamera(player, Vector3::Zero(), dir, 50, gun, true);
  // Within about 26 degrees of straight back is enough, since the shot now aims at a point and
  // need not be parallel to the camera.
  EXPECT_LT(Vector3::Dot(dir, Vector3::Forward()), -0.9f);
}

TEST_F(Shooting, WithoutAMuzzleOrARangedGunTheShotLeavesTheOwnerAtHoldHeight) {
  auto* playerObject = GameObject::Create("Hero");
  playerObject->transform()->SetPosition({2, 0, 0});
  auto* player = playerObject->AddComponent<Game::Character::Player>();
  // It has no "Muzzle" child, so there is no muzzle for the shot to start from.
  auto* bare = GameObject::Create("Bare", playerObject->transform())->AddComponent<RangedWeapon>();
  Body("Wall", Faction::NoneFaction, {0, 1, 20}, {20, 10, 1});
  Sync();
  const Vector3 origin = Vector3{2, 0, 0} + targets_->HumanoidWeaponHoldPosition;
  // A gun without a muzzle and no gun at all must give the same origin. The cast gives both list
  // elements one type.
  for (RangedWeapon* weapon : {bare, static_cast<RangedWeapon*>(nullptr)}) {
    Vector3 dir;
    const CastResult& r = targets_->ShootFromCamera(player, Vector3::Zero(), dir, 50, weapon, true);
    EXPECT_EQ(r.TargetType, TargetType::Enemy);
    EXPECT_LT(Vector3::Distance(origin + dir * r.RayLength, r.HitPosition), 1e-3f) << (weapon ? "bare" : "none");
  }
  // The plain form, for a gun without its own reach, reaches the camera's far clip.
  const CastResult& far = targets_->ShootFromCamera(player, Vector3::Up() * 100, bare);
  // The large upward offset swings the shot over the wall, whose top is at y = 6, so nothing is
  // hit and the length is the far clip.
  EXPECT_NEAR(far.RayLength, 100, 1e-3f);
}

TEST_F(Shooting, AShotAlongADirectionLeavesTheMuzzleOrTheOwnerAtHoldHeight) {
  // The owner is kept small so that its box, only 0.1 m from centre to face, stays below the shot
  // that leaves at y = 2.
  HitEntity* owner = Body("Owner", Faction::Police, {0, 1, 0}, {0.2f, 0.2f, 0.2f});
  HitEntity* enemy = Body("Enemy", Faction::Gang, {0, 2, 10}, {4, 4, 1});
  Sync();
  // The direction is not of unit length. The hit is still exactly at the enemy's face, so its
  // length does not affect the distance.
  const CastResult& at = targets_->ShootAt(owner, Vector3::Forward() * 3, 50);
  EXPECT_EQ(at.HitEntity.Get(), enemy);
  EXPECT_LT(Vector3::Distance(at.HitPosition, {0, 2, 9.5f}), 1e-3f);
  // The start is given in world space and used as it is, without the hold height: the shot stays
  // at x = 1, y = 3.
  const CastResult& from = targets_->ShootFromAt(owner, {1, 3, 0}, Vector3::Forward() * 2, 50);
  EXPECT_LT(Vector3::Distance(from.HitPosition, {1, 3, 9.5f}), 1e-3f);
}

// ---- auto-aim and the crosshair

namespace {

// Adds a HUD to the shooting fixture. Building it is a separate call, so that a test can also run
// without an image.
struct Crosshair : Shooting {
  // Has to be called before the first frame, because the aiming service looks for its image and
  // its toggle when it starts.
  void Build() {
    hud_ = RectTransform::Create("Hud");
    targets_->CrosshairStart = RectTransform::Create("Start", hud_);
    targets_->CrosshairStart->transform()->SetPosition({Screen::Width() * 0.5f, Screen::Height() * 0.5f, 0});
    image_ = RectTransform::Create("Crosshair", hud_)->gameObject()->AddComponent<Image>();
    targets_->CrosshairImage = image_;
    toggle_ = RectTransform::Create("Toggle", hud_)->gameObject()->AddComponent<Toggle>();
    targets_->AutoAimToggle = toggle_;
  }
  // A player manager whose animation controller aims (kept inactive: only its flag is read).
  AnimationController* Aiming(Game::Character::Player* player = nullptr) {
    auto* go = GameObject::Create("PlayerModel");
    go->SetActive(false);
    auto* controller = go->AddComponent<AnimationController>();
    // The controller is returned so that a test can clear this flag later and see the target
    // dropped.
    controller->isAiming = true;
    auto* manager = GameObject::Create("PlayerManager")->AddComponent<Game::Character::PlayerManager>();
    manager->AnimationController = controller;
    manager->Player = player;
    return controller;
  }
  RectTransform* hud_ = nullptr;
  Image* image_ = nullptr;
  Toggle* toggle_ = nullptr;
};

}  // namespace

TEST_F(Crosshair, WithoutAnImageThereIsAWarningAndNoAutoAim) {
  // The service starts in this frame, finds no image and turns auto-aim off.
  tw_.Frames(1);
  EXPECT_TRUE(tw_.log().Contains(LogLevel::Warning, "Crosshair Image is not set!"));
  EXPECT_FALSE(targets_->UseAutoAim);
  Body("Enemy", Faction::Gang, {0, 1.5f, 10});
  Sync();
  // Covers two search intervals with an enemy right on the line of the crosshair, so a search that
  // still ran would have found it.
  tw_.Seconds(1);
  EXPECT_FALSE(targets_->AutoAimTarget);
}

TEST_F(Crosshair, TheAutoAimSettingReadsTrueWhenUnsetAndIsKeptAcrossAReopenedStore) {
  TestSupport::TempDir dir;
  // Installed before the first frame, so the service reads its setting from this empty file as it
  // starts.
  Prefs::SetCurrent(PreferenceStore::Open(dir / "prefs.sqlite"));
  Build();
  tw_.Frames(1);
  EXPECT_TRUE(targets_->UseAutoAim);
  EXPECT_TRUE(toggle_->IsOn());
  // The fallback passed is false, so reading true shows that the value was written and not merely
  // assumed.
  EXPECT_EQ(BaseProfile::ResolveValue<bool>(TargetManager::AutoAimKey, false), true);  // stored as true
  targets_->ChangeAutoAim();
  EXPECT_FALSE(targets_->UseAutoAim);
  EXPECT_FALSE(toggle_->IsOn());
  // SetCurrent hands back the store it replaces, and reset closes it. The file is thus closed
  // before it is opened again, and only what reached the disk can be read.
  Prefs::SetCurrent(PreferenceStore::InMemory()).reset();
  Prefs::SetCurrent(PreferenceStore::Open(dir / "prefs.sqlite"));
  // Loaded by hand, because the service has already started and would not read the setting again
  // by itself.
  targets_->LoadAutoAim();
  EXPECT_FALSE(targets_->UseAutoAim);
  // Closes the file before the temporary directory goes out of scope.
  Prefs::SetCurrent(PreferenceStore::InMemory()).reset();
}

TEST_F(Crosshair, TheTargetRefreshesEveryHalfSecondAndIsClearedAtOnceWhenAimingStops) {
  Build();
  HitEntity* enemy = Body("Enemy", Faction::Gang, {0, 1.5f, 10});
  // A value of its own, so that the offset checked below can only come from this enemy.
  enemy->NpcShootVectorOffset = {0, 0.5f, 0};
  Sync();
  // The first search runs as the manager starts; with nobody aiming the next frame clears it.
  tw_.Frames(1);
  EXPECT_EQ(targets_->AutoAimTarget.Get(), enemy->transform());
  tw_.Frames(1);
  EXPECT_FALSE(targets_->AutoAimTarget);
  AnimationController* aim = Aiming();
  // Slightly more than one interval, so that a search falls within it.
  tw_.Seconds(0.52f);
  ASSERT_EQ(targets_->AutoAimTarget.Get(), enemy->transform());
  EXPECT_EQ(targets_->TargetLocalOffset(), Vector3(0, 0.5f, 0));
  EXPECT_EQ(image_->color, Color(1, 0, 0, 1));
  // Gone from under the crosshair: still the target until the next search.
  enemy->transform()->SetPosition({30, 1.5f, 10});
  Sync();
  // About 0.8 s after the start, before the search due at 1 s; the next wait goes to about 1.1 s,
  // beyond it.
  tw_.Seconds(0.3f);
  EXPECT_EQ(targets_->AutoAimTarget.Get(), enemy->transform());
  tw_.Seconds(0.25f);
  EXPECT_FALSE(targets_->AutoAimTarget);
  enemy->transform()->SetPosition({0, 1.5f, 10});
  Sync();
  tw_.Seconds(0.5f);
  ASSERT_TRUE(targets_->AutoAimTarget);
  aim->isAiming = false;
  // A single frame is enough: dropping the target does not wait for the next search, and the
  // colour goes back with it.
  tw_.Frames(1);
  EXPECT_FALSE(targets_->AutoAimTarget);
  EXPECT_EQ(image_->color, targets_->CrosshairColor);
}

TEST_F(Crosshair, TheColourIsRedOnlyWithBothFlagsAndATarget) {
  Build();
  Body("Enemy", Faction::Gang, {0, 1.5f, 10});
  Sync();
  Aiming();
  tw_.Seconds(0.6f);
  ASSERT_TRUE(targets_->AutoAimTarget);
  struct Case {
    bool color, autoAim, red;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  for (const Case& c : cases) {
    targets_->ColorCrosshair = c.color;
    targets_->UseAutoAim = c.autoAim;
    // The colour is worked out in the frame update, so a change to the flags shows only after a
    // frame.
    tw_.Frames(1);
    EXPECT_EQ(image_->color == Color(1, 0, 0, 1), c.red) << c.color << c.autoAim;
  }
  // Hiding disables the image itself, whatever its colour.
  targets_->HideCrosshair = true;
  tw_.Frames(1);
  EXPECT_FALSE(image_->Enabled());
}

TEST_F(Crosshair, TheHeroAcrossTheViewIsNeitherTheAutoAimTargetNorWhereItsShotsGo) {
  Build();
  auto* hero = GameObject::Create("Hero");
  hero->SetLayer(kCharacterLayer);
  auto* box = hero->AddComponent<BoxCollider>();
  box->SetSize({1, 2, 1});
  // Raised by 1 m, the box spans y 0 to 2 and lies across the camera's line at y = 1.5.
  box->SetCenter({0, 1, 0});
  auto* player = hero->AddComponent<Game::Character::Player>();
  player->Faction = Faction::Player;
  GameObject::Create("Hub")->AddComponent<Game::Character::PlayerInteractionsManager>();
  Aiming(player);
  RangedWeapon* gun = Gun(player);
  HitEntity* enemy = Body("Enemy", Faction::Gang, {0, 1.5f, 10}, {3, 3, 1});
  Sync();
  tw_.Seconds(0.6f);
  // The service has taken its player from the manager that Aiming created, which is how it knows
  // whose body to ignore.
  ASSERT_EQ(targets_->player.Get(), player);
  EXPECT_EQ(targets_->AutoAimTarget.Get(), enemy->transform());
  Vector3 dir;
  const CastResult& r = targets_->ShootFromCamera(player, Vector3::Zero(), dir, 50, gun, true);
  EXPECT_EQ(r.HitEntity.Get(), enemy);
  EXPECT_EQ(r.TargetType, TargetType::Enemy);
  // Towards the point on the enemy the crosshair covers (a little up from hold height), not along
  // the camera, as it would be after meeting the hero's back.
  EXPECT_GT(dir.y, 0.04f);
}

TEST_F(Shooting, ABigGunShowsItsModelOnlyWhileAskedOrReloadingAndAGunWithoutAMuzzleSaysSo) {
  HitEntity* owner = Body("Owner", Faction::Police, {0, 1, 0});
  RangedWeapon* gun = Gun(owner, 30, 5, 10);
  auto* model = GameObject::Create("Model", gun->transform());
  gun->WeaponObjects = {Ref<GameObject>(model)};
  gun->BigGun = true;
  gun->RechargeDelay = 3;
  // Asking for the state is what brings the model out; no shot is needed. It goes away again
  // between 0.5 s and 1.1 s later.
  gun->GetRangedAttackState();
  tw_.Seconds(0.5f, kStep);
  EXPECT_TRUE(model->ActiveSelf());
  tw_.Seconds(0.6f, kStep);
  EXPECT_FALSE(model->ActiveSelf());
  // The reload of 3 s outlasts that short display: the model is still there after 2 s and gone
  // after 3.2 s.
  gun->CheckRecharge();
  EXPECT_TRUE(model->ActiveSelf());
  tw_.Seconds(2, kStep);
  EXPECT_TRUE(model->ActiveSelf());  // shown for the whole reload
  tw_.Seconds(1.2f, kStep);
  EXPECT_FALSE(model->ActiveSelf());

  // Checked first, so that the message found below can only come from the gun without a muzzle.
  EXPECT_FALSE(tw_.log().Contains(LogLevel::Error, "Can't find Muzzle"));
  auto* bare = GameObject::Create("Bare", owner->transform())->AddComponent<RangedWeapon>();
  tw_.Frames(1);
  EXPECT_TRUE(tw_.log().Contains(LogLevel::Error, "Can't find Muzzle"));
  // No model was assigned, so on starting the gun lists its own object as the one to show and
  // hide.
  EXPECT_EQ(bare->WeaponObjects.size(), 1u);
  EXPECT_EQ(bare->WeaponObjects[0].Get(), bare->gameObject());
  EXPECT_EQ(bare->Archetype, WeaponArchetype::Ranged);
}
