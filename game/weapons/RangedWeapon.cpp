/*
 * Resolves shots at once by ray casts and keeps the gun's ammunition. An attack goes through
 * PrepareAttack, which asks GetRangedAttackState for leave and spends one round; it then casts
 * once per pellet through TargetManager and hands each result to AfterCast for damage, trace and
 * alarm. Rounds move from reserve to cartridge in RechargeFinish and back in Discharge. Init reads
 * the owner, which decides whether the gun draws on the player's container and stamina.
 */
#include "game/weapons/RangedWeapon.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/ads/HelpfullAdsManager.h"
#include "game/characters/damage/HitEntity.h"
#include "game/characters/entities/EntityManager.h"
#include "game/characters/factions/FactionsManager.h"
#include "game/characters/player/Player.h"
#include "game/characters/player/PlayerManager.h"
#include "game/weapons/AmmoManager.h"
#include "game/weapons/TargetManager.h"
#include "game/weapons/WeaponManager.h"

namespace Game::Weapons {

using Character::HitEntity;
using Engine::Vector3;

// ---- lifecycle

void RangedWeapon::Awake() { actualAmmoCount = AmmoCartridgeCapacity; }

void RangedWeapon::Start() {
  Weapon::Start();
  // The tangent is the sideways shift per unit of forward direction: 45 degrees gives 1, 10
  // degrees about 0.18. It is worked out once here, so a later change between nonzero angles does
  // not alter the spread.
  maxScatterRadius = std::tan(ScatterAngle * Engine::Mathf::Deg2Rad);
  if (DebugLog) Engine::Log::Info("{0}: max scatter radius {1}", Name, maxScatterRadius);
  if (!Muzzle) Muzzle = transform()->Find(MuzzleName);
  if (!Muzzle) Engine::Log::Error("Can't find Muzzle");
  Archetype = WeaponArchetype::Ranged;
  if (WeaponObjects.empty()) WeaponObjects.emplace_back(gameObject());
}

void RangedWeapon::Init() {
  Weapon::Init();
  // Number and mask are static: the first gun to get here looks them up for all guns.
  if (charactetLayerNumber == -1) {
    charactetLayerNumber = Engine::Layers::NameToLayer("Character");
    characterLayerMask = Engine::LayerMask::Of(charactetLayerNumber);
  }
  // The cast gives null for any other owner. A null player later means that shots cost no stamina
  // and raise no alarm.
  player = dynamic_cast<Character::Player*>(WeaponOwner());
  if (player) AmmoContainer = AmmoManager::GetContainer(AmmoType);
  // A gun taken out is ready to fire.
  if (IsCartridgeEmpty()) RechargeFinish();
}

// Subscribers to these two events are dropped here and must subscribe again after the next Init.
void RangedWeapon::DeInit() {
  AmmoChangedEvent = nullptr;
  RechargeStartedEvent = nullptr;
  Discharge();
}

void RangedWeapon::Update() {
  if (!BigGun || IsRecharging) return;
  // With the limit of 1 second, a state last asked for at 10.0 keeps the model visible at 10.8 and
  // hides it at 11.2.
  const bool shown = Engine::Time::GameTime() - LastGetStateTime <= TimeToDisableBigGunModel;
  for (const auto& object : WeaponObjects)
    if (Engine::GameObject* go = object.Get()) go->SetActive(shown);
}

// ---- the attack state

RangedWeapon::RangedAttackState RangedWeapon::GetRangedAttackState() {
  // Stamped even when the answer is no shot, so a big gun stays visible while its holder keeps
  // trying to attack.
  LastGetStateTime = Engine::Time::GameTime();
  if (HitEntity* owner = WeaponOwner(); owner && AttackDistance > 0) {
    bool cast = false;
    Engine::Ray ray;
    // The player is checked along the camera's view, others from the muzzle along the owner's
    // forward. A player without an aiming service or camera skips the friend check.
    if (player) {
      if (const auto* aiming = TargetManager::Instance(); aiming && aiming->Camera) {
        ray = aiming->GetCameraScreenPointToRay();
        cast = true;
      }
    } else {
      const Engine::Transform* from = Muzzle ? Muzzle.Get() : transform();
      ray = Engine::Ray(from->Position(), owner->transform()->Forward());
      cast = true;
    }
    // The shooter's own body may lie across the view; it is no friend in the way.
    if (cast)
      for (const Engine::RaycastHit& hit : Engine::Physics::RaycastAll(ray, AttackDistance, characterLayerMask)) {
        HitEntity* entity = hit.collider ? hit.collider->gameObject()->GetComponent<HitEntity>() : nullptr;
        if (entity == owner) continue;
        // The first hit that is not the shooter decides. A friend there blocks the shot before
        // cooldown or ammunition is looked at; anything else ends the search, so a friend further
        // back does not matter.
        if (entity && Character::FactionsManager::Instance().GetRelations(entity->Faction, owner->Faction) ==
                          Character::Relations::Friendly)
          return RangedAttackState::ShootInFriendly;
        break;
      }
  }
  if (IsOnCooldown()) return RangedAttackState::Idle;
  if (IsRecharging) return RangedAttackState::Recharge;
  if (AmmoInCartridgeCount() > 0) return RangedAttackState::Shoot;
  // The cartridge is empty here. This call may start a reload, which is why IsRecharging is read
  // again after it.
  CheckRecharge();
  if (IsRecharging) return EnergyCost != 0 ? RangedAttackState::Idle : RangedAttackState::Recharge;
  return RangedAttackState::Idle;
}

bool RangedWeapon::PrepareAttack() {
  if (GetRangedAttackState() != RangedAttackState::Shoot) return false;
  lastAttackTime = Engine::Time::GameTime();
  // One round pays for the whole attack, however many pellets a shotgun then casts.
  ChangeAmmo(-1);
  if (PerformAttackEvent) PerformAttackEvent(this);
  return true;
}

// A negative pellet count is raised to 0, which makes the attack loops cast nothing.
int RangedWeapon::Pellets() const {
  if (RangedWeaponType != Weapons::RangedWeaponType::Shotgun) return 1;
  return std::max(0, ShotgunBulletsCount);
}

// ---- attacks

void RangedWeapon::Attack(HitEntity* owner) {
  if (!PrepareAttack()) return;
  TargetManager* aiming = TargetManager::Instance();
  if (!aiming) return;
  // Each pellet has its own scatter and its own cast, so one blast can raise several damage
  // events.
  for (int i = Pellets(); i > 0; --i) {
    const Vector3 scatter = GetScatterVector();
    Vector3 direction;
    // The cast fills the direction, so it comes first.
    const auto& r = aiming->ShootFromCamera(owner, scatter, direction, AttackDistance, this, true);
    AfterCast(owner, r, direction);
  }
}

void RangedWeapon::Attack(HitEntity* owner, Vector3 direction) {
  if (!PrepareAttack()) return;
  TargetManager* aiming = TargetManager::Instance();
  if (!aiming) return;
  for (int i = Pellets(); i > 0; --i) ShootAlong(owner, direction + GetScatterVector());
}

// Uses the aiming service without a null test; the caller must have checked it, as Attack does.
void RangedWeapon::ShootAlong(HitEntity* owner, Vector3 direction) {
  TargetManager* aiming = TargetManager::Instance();
  AfterCast(owner,
            Muzzle ? aiming->ShootFromAt(owner, Muzzle->Position(), direction.Normalized(), AttackDistance)
                   : aiming->ShootAt(owner, direction, AttackDistance),
            direction);
}

void RangedWeapon::AfterCast(HitEntity* owner, const Character::CharacterController::CastResult& r, Vector3 direction) {
  // The values are copied before any handler runs: r refers to the manager's single shared record,
  // and a cast made inside a handler would overwrite it.
  HitEntity* victim = r.HitEntity.Get();
  const Vector3 hitPosition = r.HitPosition, hitVector = r.HitVector;
  const float length = r.RayLength;
  if (r.TargetType == TargetType::Enemy && victim) {
    if (InflictDamageEvent) InflictDamageEvent(this, owner, victim, hitPosition, hitVector, DefenceIgnorence);
    PlayHitSound(hitPosition);
  }
  // Trace, last hit and alarm follow a miss too. The trace then has the full cast distance, and
  // the alarm gets a null victim.
  MakeShootTrace(direction, length);
  LastHitDirectionVector = direction;
  LastHitPosition = hitPosition;
  Raise(AfterAttackEvent);
  OnShootAlarm(owner, victim);
}

void RangedWeapon::Attack(HitEntity* owner, HitEntity* victim) {
  if (!victim) return;
  const Vector3 at = victim->transform()->Position();
  // With a muzzle the aim point includes the victim's own offset. Without one the raw difference
  // of positions is passed on, and ShootAt normalizes it.
  const Vector3 direction = Muzzle ? (at + victim->NpcShootVectorOffset - Muzzle->Position()).Normalized()
                                   : at - (owner ? owner->transform()->Position() : transform()->Position());
  Attack(owner, direction);
}

Vector3 RangedWeapon::GetScatterVector() {
  if (ScatterAngle == 0) return Vector3::Zero();
  Engine::Random& random = Engine::Random::Shared();
  const float r = random.Value();
  const float a = random.Range(0.0f, 360.0f) * Engine::Mathf::Deg2Rad;
  // Squaring r crowds shots towards the centre: r = 0.5 gives a quarter of the maximum radius, so
  // half of all shots fall within that quarter. The player's stat then scales the result.
  float radius = r * r * maxScatterRadius;
  if (const Character::Player* p = player.Get())
    radius *= p->stats.GetPlayerStat(Character::Stats::StatsList::ScatterBullets);
  const Engine::Transform* axes = Muzzle ? Muzzle.Get() : WeaponOwner() ? WeaponOwner()->transform() : transform();
  // The shift lies in the plane across the chosen axes' forward. An angle of 90 degrees and a
  // radius of 0.25 move the shot 0.25 straight up.
  return axes->Up() * (std::sin(a) * radius) + axes->Right() * (std::cos(a) * radius);
}

void RangedWeapon::MakeShootTrace(Vector3 direction, float traceLength) {
  if (!Tracer) return;
  if (WeaponManager* visuals = WeaponManager::Instance())
    visuals->StartTraceSfx(Muzzle.Get(), Tracer.Get(), direction, traceLength);
}

void RangedWeapon::OnShootAlarm(HitEntity* owner, HitEntity* victim) {
  if (!player || ShootAlarmRange <= 0 || !owner) return;
  const Vector3 at = Muzzle ? Muzzle->Position() : transform()->Position();
  Character::EntityManager::Instance().OverallAlarm(owner, victim, at, ShootAlarmRange);
}

void RangedWeapon::PlayRechargeSound(Engine::AudioSource* source) { PlaySound(source, RechargeSound); }

// ---- ammunition

int RangedWeapon::Reserve() const { return AmmoContainer ? AmmoContainer->GetAmmoCount() : AmmoOutOfCartridgeCount; }

void RangedWeapon::AddToReserve(int amount) {
  if (AmmoContainer)
    AmmoContainer->ChangeAmmo(amount);
  else
    AmmoOutOfCartridgeCount += amount;
}

// For the player's energy gun the count is the whole shots that stamina can pay for: 25 stamina at
// a cost of 10 gives 2.
int RangedWeapon::AmmoInCartridgeCount() const {
  if (const Character::Player* p = player.Get(); p && EnergyCost > 0)
    return static_cast<int>(p->stats.stamina.Current / EnergyCost);
  return ammoInCartridgeCount;
}

int RangedWeapon::AmmoCount() const { return Reserve() + AmmoInCartridgeCount(); }

std::string RangedWeapon::AmmoCountText() const {
  if (!IsFiniteAmmo) return std::to_string(AmmoInCartridgeCount());
  return std::to_string(AmmoInCartridgeCount()) + " / " + std::to_string(Reserve());
}

void RangedWeapon::ChangeAmmo(int amount) {
  if (amount <= 0) {
    // An energy gun pays its fixed cost once per call, whatever the amount, and leaves the
    // cartridge alone.
    if (Character::Player* p = player.Get(); p && EnergyCost != 0)
      p->stats.stamina.Change(-EnergyCost);
    else
      ammoInCartridgeCount += amount;
  } else {
    AddToReserve(amount);
  }
  Raise(AmmoChangedEvent);
}

void RangedWeapon::CheckRecharge() {
  // A partly filled cartridge qualifies as well; a full one, a reload under way or an empty finite
  // reserve does not.
  if (!IsRecharging && (Reserve() > 0 || !IsFiniteAmmo) && AmmoInCartridgeCount() < AmmoCartridgeCapacity)
    RechargeCall();
  Character::Player* p = player.Get();
  // Help is offered only for the player's own weapon with nothing left in a finite reserve, and
  // the energy cost picks which kind.
  if (Reserve() <= 0 && IsFiniteAmmo && p && p->CheckIsPlayerWeapon(this))
    if (Ads::HelpfullAdsManager* help = Ads::HelpfullAdsManager::Instance())
      help->OfferAssistance(EnergyCost == 0 ? Ads::HelpfullAdsType::Ammo : Ads::HelpfullAdsType::Stamina, nullptr);
}

void RangedWeapon::RechargeCall() { StartRoutine(RechargeRoutine()); }

Engine::Routine RangedWeapon::RechargeRoutine() {
  RechargeStart();
  co_await Engine::WaitForSeconds(RechargeDelay);
  RechargeFinish();
}

void RangedWeapon::RechargeStart() {
  IsRecharging = true;
  rechargeStartTime = Engine::Time::GameTime();
  Raise(RechargeStartedEvent);
  // Update leaves big guns alone during a reload, so a model hidden earlier has to be shown here.
  if (BigGun)
    for (const auto& object : WeaponObjects)
      if (Engine::GameObject* go = object.Get()) go->SetActive(true);
}

void RangedWeapon::RechargeFinish() {
  IsRecharging = false;
  if (IsFiniteAmmo) {
    const int reserve = Reserve();
    // With capacity 30, 5 rounds loaded and 12 in reserve, min(25, 12) moves 12, leaving 17 loaded
    // and 0 in reserve. An overfilled cartridge gives a negative number, which returns the surplus
    // to the reserve.
    const int moved = reserve < 0 ? 0 : std::min(AmmoCartridgeCapacity - ammoInCartridgeCount, reserve);
    AddToReserve(-moved);
    ammoInCartridgeCount += moved;
  } else {
    ammoInCartridgeCount = AmmoCartridgeCapacity;
  }
  Raise(AmmoChangedEvent);
  Raise(RechargeSuccessfullEvent);
  if (EnergyCost <= 0) SaveContainer();
}

void RangedWeapon::SaveContainer() {
  const Character::PlayerManager* players = Character::PlayerManager::Instance();
  // Only the default player's gun writes the shared stock; other owners leave the saved count
  // untouched.
  if (AmmoContainer && players && players->DefaulPlayer() && players->DefaulPlayer() == WeaponOwner())
    AmmoContainer->SaveAmmo();
}

void RangedWeapon::Discharge() {
  if (IsFiniteAmmo) {
    // The rounds must be returned before the cartridge is zeroed below. A gun with endless
    // ammunition returns nothing.
    AddToReserve(ammoInCartridgeCount);
    if (EnergyCost <= 0) SaveContainer();
  }
  ammoInCartridgeCount = 0;
}

float RangedWeapon::GetRechargeStatus() const {
  // A delay of 2 seconds begun at 10.0 reads 0.25 at 10.5. The value is not capped and passes 1
  // once the delay is over; a delay of 0 reads 1 instead of dividing by zero.
  return RechargeDelay > 0 ? (Engine::Time::GameTime() - rechargeStartTime) / RechargeDelay : 1;
}

}  // namespace Game::Weapons
