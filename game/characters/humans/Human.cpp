/*
 * Drives a human body: its weapons, water, footsteps, collisions, and the swap to a ragdoll when
 * it is knocked down or dies. Hits go through OnHit to the base class, and a fatal one comes back
 * through OnDie, which drops pickups, lays a ragdoll and returns the body to the pool. Hard
 * contacts and high speed lead to ReplaceOnRagdoll with waking allowed. That method poses the
 * ragdoll from the live model, switches the human off and hands it to a RagdollWakeUper. The
 * ragdoll in use is kept in currentRagdoll until ClearCurrentRagdoll lets it go.
 */
#include "game/characters/humans/Human.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "game/camera/CameraManager.h"
#include "game/camera/modes/CameraMode.h"
#include "game/characters/entities/EntityManager.h"
#include "game/characters/movement/AnimationController.h"
#include "game/characters/ragdolls/RagdollDrowning.h"
#include "game/characters/ragdolls/RagdollWakeUper.h"
#include "game/characters/sensors/SurfaceSensor.h"
#include "game/characters/stats/GameStat.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/missions/pickups/PickUpManager.h"
#include "game/vehicles/Boat.h"
#include "game/vehicles/DriverStatus.h"
#include "game/vehicles/VehicleStatus.h"
#include "game/weapons/RangedWeapon.h"
#include "game/weapons/WeaponController.h"

namespace Game::Character {

using Engine::GameObject;
using Engine::Transform;
using Engine::Vector3;
using GlobalComponent::PoolManager;

namespace {

// The scene's pool, or null in a scene that has none.
PoolManager* Pool() {
  // Turns the exception into null, so that callers can skip pooling with a plain test.
  try {
    return &PoolManager::Instance();
  } catch (const Engine::NotInitializedError&) {
    return nullptr;
  }
}

// The names used to find bones come from GameStat when there is one, otherwise from defaults that
// live as long as the program.
const Stats::GameStat::RagdollName& RagdollNames() {
  static const Stats::GameStat::RagdollName defaults;
  const Stats::GameStat* stat = Stats::GameStat::instance();
  return stat ? stat->ragdollName : defaults;
}

// Stand-in until death and resurrection land: no death has a special ragdoll.
GameObject* GetSpecificRagdoll(DamageType) { return nullptr; }

// Requests are counted so that overlapping ones do not cancel each other: after two calls with
// true and one with false the counter is 1 and the flag still holds. Surplus calls with false stop
// at 0.
void Count(bool value, int& counter, bool& flag) {
  counter = value ? counter + 1 : std::max(0, counter - 1);
  flag = counter > 0;
}

}  // namespace

Human::Human() = default;
Human::~Human() = default;

void Human::SetRDCollInvul(bool value) { Count(value, rdCollInvulCount, rdCollInvul); }
void Human::SetRDExpInvul(bool value) { Count(value, rdExpInvulCount, rdExpInvul); }
// Raises or lowers both counters, so a call with true must be matched by one with false.
void Human::SetRDFullInvul(bool value) {
  SetRDCollInvul(value);
  SetRDExpInvul(value);
}

void Human::Attack() {
  if (weaponController) weaponController->Attack();
}
void Human::Attack(HitEntity* target) {
  if (weaponController) weaponController->Attack(target);
}
void Human::Attack(Vector3 direction) {
  if (weaponController) weaponController->Attack(direction);
}
void Human::Aim(bool aim) {
  if (!weaponController) return;
  if (aim)
    weaponController->Aim();
  else
    weaponController->Hold();
}

// Unarmed, or without a controller, a human counts as Melee.
Weapons::WeaponArchetype Human::GetWeaponType() const {
  const Weapons::WeaponController* wc = weaponController.Get();
  const Weapons::Weapon* w = wc ? wc->CurrentWeapon() : nullptr;
  return w ? w->Archetype : Weapons::WeaponArchetype::Melee;
}

Weapons::RangedWeaponType Human::GetRangedWeaponType() const {
  const Weapons::WeaponController* wc = weaponController.Get();
  const auto* ranged = wc ? dynamic_cast<const Weapons::RangedWeapon*>(wc->CurrentWeapon()) : nullptr;
  return ranged ? ranged->RangedWeaponType : Weapons::RangedWeaponType::None;
}

bool Human::ChangeTypeOfWeapon(Weapons::WeaponArchetype archetype) {
  return weaponController && weaponController->ActivateWeaponByType(archetype);
}

// A human with no weapon, or one that is not Ranged, needs no ammunition and gets true.
bool Human::CheckWeaponAmmoExist() const {
  const Weapons::WeaponController* wc = weaponController.Get();
  const Weapons::Weapon* w = wc ? wc->CurrentWeapon() : nullptr;
  if (!w || w->Archetype != Weapons::WeaponArchetype::Ranged) return true;
  const auto* ranged = dynamic_cast<const Weapons::RangedWeapon*>(w);
  return ranged && ranged->AmmoCount() > 0;
}

void Human::CheckReloadOnWakeUp() {
  if (weaponController) weaponController->CheckReloadOnWakeUp();
}

// Rebuilds the state from scratch on each call and returns a reference to the member, so the next
// call overwrites what the caller holds. The ranged weapon type is filled in even when no attack
// is wanted; the rest stays at its defaults then.
AttackState& Human::UpdateAttackState(bool attack) {
  using CharacterController::MeleeAttackState;
  using CharacterController::RangedAttackState;
  attackState = AttackState{};
  Weapons::Weapon* w = weaponController ? weaponController->CurrentWeapon() : nullptr;
  auto* ranged = dynamic_cast<Weapons::RangedWeapon*>(w);
  if (ranged) attackState.RangedWeaponType = ranged->RangedWeaponType;
  if (!attack) return attackState;
  if (ranged) {
    attackState.Aim = true;
    attackState.RangedAttackState = ranged->GetRangedAttackState();
    attackState.CanAttack = attackState.RangedAttackState == RangedAttackState::Shoot;
  } else if (auto* melee = dynamic_cast<Weapons::MeleeWeapon*>(w)) {
    attackState.MeleeWeaponType = melee->MeleeType;
    // While the weapon cools down the human keeps its aiming stance but may not strike.
    if (melee->IsOnCooldown()) {
      attackState.MeleeAttackState = MeleeAttackState::Idle;
      attackState.Aim = true;
    } else {
      attackState.MeleeAttackState = melee->GetMeleeAttackState();
      if (attackState.MeleeAttackState != MeleeAttackState::None &&
          attackState.MeleeAttackState != MeleeAttackState::Idle) {
        attackState.CanAttack = true;
        attackState.Aim = true;
      }
    }
  }
  return attackState;
}

Transform* Human::GetHipsTransform(GameObject* model) const {
  return model ? model->transform()->Find(RagdollNames().getHipsTransform) : nullptr;
}

// Searched once and then kept; the search runs again only when the reference is empty.
Transform* Human::GetHips() {
  if (!hips) {
    GameObject* model = rootModel ? rootModel.Get() : gameObject();
    hips = model->transform()->Find(RagdollNames().getHipsTransform);
  }
  return hips.Get();
}

Transform* Human::GetMetarig() {
  if (!metarig) {
    GameObject* model = rootModel ? rootModel.Get() : gameObject();
    metarig = model->transform()->Find(RagdollNames().metaRig);
  }
  return metarig.Get();
}

// The hips are tried under two names, first the ragdoll's own and then the one used for the live
// model.
Transform* Human::GetRagdollHips() const {
  GameObject* ragdoll = currentRagdoll.Get();
  if (!ragdoll) return nullptr;
  const auto& names = RagdollNames();
  if (Transform* h = ragdoll->transform()->Find(names.hipsTransform)) return h;
  if (Transform* h = ragdoll->transform()->Find(names.getHipsTransform)) return h;
  return nullptr;
}

void Human::InitializationWithoutHPAndAnimator() {
  animController = GetComponent<AnimationController>();
  weaponController = GetComponent<Weapons::WeaponController>();
}

void Human::Initialization(bool setUpHealth) {
  HitEntity::Initialization(setUpHealth);
  if (!rootModel) {
    auto* own = GetComponent<Engine::Animator>();
    // The human's own animator is passed over, since the model to copy is a child. With several
    // child animators the last one found is used.
    for (Engine::Animator* a : GetComponentsInChildren<Engine::Animator>(true))
      if (a != own) rootModel = a->gameObject();
  }
  InitializationWithoutHPAndAnimator();
  AudioSource = GetComponent<Engine::AudioSource>();
  if (!AudioSource) AudioSource = gameObject()->AddComponent<Engine::AudioSource>();
}

// Sets up health and life state again without searching for the model or components, as
// Initialization does.
void Human::Init() {
  Health.Setup();
  DiedEvent.Clear();
  Dead = false;
  EntityManager::Instance().Register(this);
}

void Human::DeInit() { ClearCurrentRagdoll(); }

Engine::Rigidbody* Human::MainRigidbody() {
  if (!mainRigidbody) mainRigidbody = GetComponent<Engine::Rigidbody>();
  return mainRigidbody.Get();
}

void Human::Awake() {
  // SlowUpdate is run from FixedUpdate at an interval of one second.
  slowUpdateProc.emplace([this] { SlowUpdate(); }, 1.0f);
  lastPosition = transform()->Position();
  // The layer numbers are looked up only while they are still -1.
  if (chatacterLayerNumber == -1) chatacterLayerNumber = Engine::Layers::NameToLayer("Character");
  if (bigDynamicLayerNumber == -1) bigDynamicLayerNumber = Engine::Layers::NameToLayer("BigDynamic");
  if (RagdollWakeUper)
    if (PoolManager* pool = Pool()) pool->InitPoolingPrefab(RagdollWakeUper.Get(), 2);
}

// A body taken from the pool may appear far from where it was last. Resetting the position and
// pausing the speed check keeps that jump from being read as a fall.
void Human::OnEnable() {
  lastPosition = transform()->Position();
  checkSpeedTimer = 2;
  if (!animController) animController = GetComponent<AnimationController>();
}

void Human::FixedUpdate() {
  if (slowUpdateProc) slowUpdateProc->ProceedOnFixedUpdate();
  AnimationController* ac = animController.Get();
  SurfaceSensor* sensor = ac ? ac->SurfaceSensor.Get() : nullptr;
  // Without an animation controller or a surface sensor the human counts as dry.
  IsInWater = sensor && sensor->InWater();
  // A DestroyRagdollTime of 0 means that no removal is scheduled.
  if (DestroyRagdollTime != 0 && Engine::Time::GameTime() >= DestroyRagdollTime) {
    ClearCurrentRagdoll();
    DestroyRagdollTime = 0;
  }
}

void Human::OnHit(DamageType damageType, HitEntity* owner, float damage, Vector3 hitPos, Vector3 hitVector,
                  float defenceReduction) {
  HitEntity::OnHit(damageType, owner, damage, hitPos, hitVector, defenceReduction);
  // Recorded once the hit is settled, whether or not the human survived it. Harm without an owner,
  // such as drowning, raises no alarm.
  if (owner) EntityManager::Instance().OverallAlarm(owner, this, transform()->Position(), 0);
}

void Human::Drowning(float, float drowningDamageMult) {
  if (Dead) return;
  // Scaling by the frame time makes this a rate per second: at 5 per second, a frame of 0.02
  // seconds takes 0.1 before defence. It goes through OnHit, so a defence against Water applies.
  OnHit(DamageType::Water, nullptr, DamagePerDrow * drowningDamageMult * Engine::Time::DeltaTime(), Vector3::Zero(),
        Vector3::Zero(), 0);
}

void Human::OnDie() {
  HitEntity::OnDie();
  // A vacant pooled copy dies without dropping anything or leaving a ragdoll.
  PoolManager* pool = Pool();
  if (pool && transform()->IsChildOf(pool->transform())) return;
  DropPickup();
  OnDieSpecific();
}

void Human::OnDieSpecific() {
  // The ragdoll must be laid before the body goes back to the pool, because it copies the body's
  // place, pose and parent. A human already lying as a ragdoll keeps that one.
  if (!currentRagdoll) ReplaceOnRagdoll(false, IsInWater);
  if (PoolManager* pool = Pool()) pool->ReturnToPool(gameObject());
}

// Money falls one unit behind the body, and the second pickup one unit in front. A player with
// more than 50 health gets bullets, but only from a victim with a ranged weapon; a player at 50 or
// less gets a health pack.
void Human::DropPickup() {
  auto& pickups = GlobalComponent::PickUpManager::Instance();
  const Vector3 position = transform()->Position();
  const Vector3 forward = transform()->Forward();
  pickups.GenerateMoneyOnPoint(position - forward);
  // Without a player there is nobody to top up.
  const HitEntity* player = EntityManager::Instance().Player();
  if (!player) return;
  if (player->Health.Current > 50) {
    // A Ranged answer also proves that the controller and its current weapon exist, so the next
    // line uses both without a test.
    if (GetWeaponType() == Weapons::WeaponArchetype::Ranged)
      pickups.GenerateBulletsOnPoint(position + forward, weaponController->CurrentWeapon()->AmmoType);
  } else {
    pickups.GenerateHealthPackOnPoint(position + forward, GlobalComponent::HealthPackType::Random);
  }
}

// Measures horizontal speed only, so the height is zeroed on both points and a straight fall does
// not count. Moving 25 units in an interval of one second gives 25, above the limit of 22, and
// knocks the human down.
void Human::VelocityCheck() {
  lastPosition.y = 0;
  const Vector3 previous = lastPosition;
  lastPosition = transform()->Position();
  const float interval = slowUpdateProc ? slowUpdateProc->UpdateTime() : 1.0f;
  // The position is still updated during the pause, so the first real check measures one interval.
  // With the timer at 2 and an interval of 1, two checks are skipped and the third one counts.
  if (checkSpeedTimer > 0) {
    checkSpeedTimer -= interval;
    return;
  }
  const Vector3 current{lastPosition.x, 0, lastPosition.z};
  if (Vector3::Distance(previous, current) / interval > 22 && !RDCollInvul()) {
    Engine::Log::Info("replaing ragdoll");
    ReplaceOnRagdoll(true, false);
  }
}

// Returns a signed impact whose factors multiply. A dot product of -10 becomes -30 for a
// BigDynamic body against a human who is not the player, and -60 if the body also comes from the
// front.
float Human::CollisionImpact(Vector3 relativeVelocity, Vector3 normal, int otherLayer) const {
  float impact = Vector3::Dot(relativeVelocity, normal);
  if (otherLayer == bigDynamicLayerNumber && !IsPlayerHuman()) impact *= 3;
  // The engine's relative velocity is the other body's less this one's, so a body coming at the
  // human's face moves against its forward direction.
  const Vector3 toward = relativeVelocity.Magnitude() > 1e-5f ? relativeVelocity.Normalized() : Vector3::Zero();
  // A cosine above 0.2 covers directions within about 78 degrees of straight ahead. A near-zero
  // velocity gives a zero vector and so never doubles.
  if (Vector3::Dot(transform()->Forward(), toward * -1.0f) > 0.2f) impact *= 2;
  return impact;
}

void Human::OnCollisionEnter(const Engine::Collision& collision) {
  // Only the first contact is judged, so there must be at least one.
  if (collision.ContactCount() == 0) return;
  if (ContactStep(collision.collider(), collision.RelativeVelocity(), collision.GetContact(0)))
    OnCollisionSpecific(collision);
}

// Returns true when the contact was hard enough to hurt, which tells the caller to go on with the
// knock-down. Humans without a RagdollWakeUper, or in water, are not affected.
bool Human::ContactStep(Engine::Collider* other, Vector3 relativeVelocity, const Engine::ContactPoint& contact) {
  if (!RagdollWakeUper || IsInWater || !other) return false;
  const float impact = CollisionImpact(relativeVelocity, contact.normal, other->gameObject()->Layer());
  // Eight is added to the threshold: with a threshold of 10, an impact of 17 is ignored and one of
  // 18 hurts.
  if (std::abs(impact) < OnCollisionKnockingTreshold + 8) return false;
  if (other->GetComponentInParent<Vehicle::Boat>()) return false;
  // The sign of the impact follows the engine's contact convention; the harm is its size.
  OnHit(DamageType::Collision, FindCollisionDriver(other), std::abs(impact), contact.point, contact.normal.Normalized(),
        0);
  return true;
}

HitEntity* Human::FindCollisionDriver(const Engine::Collision& collision) const {
  return FindCollisionDriver(collision.collider());
}

// A collider without a VehicleStatus gives null, so the hit has no owner and nobody is blamed.
HitEntity* Human::FindCollisionDriver(const Engine::Collider* other) const {
  auto* status = other ? other->GetComponent<Vehicle::VehicleStatus>() : nullptr;
  return status ? status->GetVehicleDriver() : nullptr;
}

void Human::OnCollisionSpecific(const Engine::Collision&) { KnockDownByContact(); }

void Human::KnockDownByContact() {
  // The hit that came just before may have killed the human and already laid its final ragdoll.
  if (Dead || RDCollInvul()) return;
  Engine::Log::Info("Replcccing ragdoll");
  ReplaceOnRagdoll(true, false);
}

void Human::ReplaceOnRagdoll(bool canWakeUp, bool isDrowning) {
  // A transformer is never knocked down, and its car form keeps its shape.
  if (IsTransformer && canWakeUp) return;
  GameObject* ragdoll = nullptr;
  ReplaceOnRagdoll(canWakeUp, ragdoll, isDrowning);
}

void Human::ReplaceOnRagdoll(bool canWakeUp, Vector3 forceVector, bool isDrowning) {
  if (IsTransformer && canWakeUp) return;
  GameObject* ragdoll = nullptr;
  ReplaceOnRagdoll(canWakeUp, ragdoll, isDrowning);
  // Stays null when no ragdoll could be had, so there is nothing to push.
  if (!ragdoll) return;
  const auto& names = RagdollNames();
  // The hips may sit directly under the ragdoll or under its metarig, so both places are searched.
  Transform* h = ragdoll->transform()->Find(names.hipsTransform);
  if (!h)
    if (Transform* rig = ragdoll->transform()->Find(names.metaRig)) h = rig->Find(names.hipsTransform);
  if (auto* body = h ? h->GetComponent<Engine::Rigidbody>() : nullptr)
    body->AddForce(forceVector, Engine::ForceMode::Impulse);
}

// Swaps the human for its ragdoll and returns that through initRagdoll, or null on failure. The
// order is fixed: take a ragdoll, work out its velocities, copy the pose, switch the human off,
// then set up drowning, the camera and waking.
void Human::ReplaceOnRagdoll(bool canWakeUp, GameObject*& initRagdoll, bool isDrowning) {
  initRagdoll = nullptr;
  if (!canWakeUp && !IsTransformer) specificRagdoll = GetSpecificRagdoll(LastDamageType);
  // A ragdoll already in use is taken again, so a human has only one at a time.
  if (!currentRagdoll) {
    PoolManager* pool = Pool();
    currentRagdoll = specificRagdoll && pool ? pool->GetFromPool(specificRagdoll.Get()) : PlayerRagdoll();
  }
  GameObject* ragdoll = currentRagdoll.Get();
  // The human has not been touched yet, so it stays active as it was.
  if (!ragdoll) {
    Engine::Log::Error("{0} has no ragdoll to lie as", Name());
    return;
  }
  ragdoll->transform()->SetPositionAndRotation(transform()->Position(), transform()->Rotation());

  velocityDamage = LastHitVector;
  // The cap limits how far a strong hit throws the body: 100 damage counts as 35 and scales the
  // hit vector by 7, while 10 scales it by 2.
  LastDamage = std::min(LastDamage, 35.0f);
  velocityDamage = velocityDamage * (std::min(LastDamage, 35.0f) / 5);
  // A human falling or thrown keeps its motion as a ragdoll; a kinematic body's velocity is not its motion.
  const Engine::Rigidbody* own = MainRigidbody();
  carriedVelocity = own && !own->IsKinematic() ? own->Velocity() : Vector3::Zero();

  // The ragdoll is posed while switched off and comes back with its whole pose in place. Both
  // velocities must be set by now, because the copy gives them to each body it reaches.
  ragdoll->SetActive(false);
  CopyTransformRecurse((rootModel ? rootModel.Get() : gameObject())->transform(), ragdoll->transform());
  ragdoll->SetActive(true);
  // Placed beside the human, not under it, since the human is switched off next.
  ragdoll->transform()->SetParent(transform()->Parent());
  initRagdoll = ragdoll;

  gameObject()->SetActive(false);
  if (mainRigidbody) {
    // Emptying the reference makes MainRigidbody search again. The velocity is cleared only now,
    // after carriedVelocity has been read, so the human does not resume its old motion when it
    // returns.
    mainRigidbody = nullptr;
    if (Engine::Rigidbody* body = MainRigidbody()) body->SetVelocity(Vector3::Zero());
  }
  if (AnimationController* ac = animController.Get()) ac->Reset();

  if (isDrowning) {
    ragdollDrowning = ragdoll->AddComponent<RagdollDrowning>();
    Transform* rig = ragdoll->transform()->Find(RagdollNames().metaRig);
    Transform* h = rig ? rig->Find(RagdollNames().hipsTransform) : nullptr;
    AnimationController* ac = animController.Get();
    SurfaceSensor* sensor = ac ? ac->SurfaceSensor.Get() : nullptr;
    // Without a sensor the water surface is taken to be at height 0.
    ragdollDrowning->Init(h, sensor ? sensor->CurrWaterSurfaceHeight() : 0);
  }

  if (IsPlayerHuman()) {
    if (CameraManager* cameras = CameraManager::Instance()) {
      // The human is now inactive, so the camera follows the ragdoll's hips.
      cameras->SetCameraTarget(GetRagdollHips());
      if (!canWakeUp) {
        cameras->SetMode(Modes::Type::Dead, false);
        // A DestroyTime of 0 or less schedules no removal. The dead need no wake-up, hence the
        // return.
        if (DestroyTime > 0) DestroyRagdollTime = Engine::Time::GameTime() + DestroyTime;
        return;
      }
      if (CameraMode* mode = cameras->GetCurrentCameraMode()) mode->SetCameraConfigMode("Ragdoll");
    }
  } else if (!canWakeUp) {
    if (DestroyTime > 0) DestroyRagdollTime = Engine::Time::GameTime() + DestroyTime;
    return;
  }

  if (!canWakeUp || !RagdollWakeUper) return;
  // A reused ragdoll may still carry its RagdollWakeUper, so that one is preferred to another from
  // the pool.
  Character::RagdollWakeUper* wakeUper = ragdoll->GetComponentInChildren<Character::RagdollWakeUper>(true);
  if (!wakeUper)
    if (PoolManager* pool = Pool()) wakeUper = pool->GetFromPool<Character::RagdollWakeUper>(RagdollWakeUper.Get());
  if (!wakeUper) return;
  Transform* ragdollHips = GetRagdollHips();
  // Attached to the hips at local zero, so that it moves with the part of the body that shows
  // where the human lies.
  wakeUper->transform()->SetParent(ragdollHips ? ragdollHips : ragdoll->transform(), false);
  wakeUper->transform()->SetLocalPosition(Vector3::Zero());
  // Gets the inactive human together with its present health, defence and faction.
  wakeUper->Init(gameObject(), Health.Max, Health.Current, Defence, Faction);
}

// Walks both trees together and pairs children by name. World placement is set from parent to
// child, because moving a parent afterwards would shift the children already placed. A ragdoll
// child without a match is skipped with its whole subtree, so it gets no layer or velocity here.
void Human::CopyTransformRecurse(Transform* model, Transform* ragdoll) {
  ragdoll->SetPositionAndRotation(model->Position(), model->Rotation());
  ragdoll->gameObject()->SetLayer(LayerNumber);
  // Every matched body starts with the same velocity, the human's motion plus the push of the hit.
  if (auto* body = ragdoll->GetComponent<Engine::Rigidbody>()) body->SetVelocity(carriedVelocity + velocityDamage);
  for (int i = 0; i < ragdoll->ChildCount(); ++i) {
    Transform* child = ragdoll->GetChild(i);
    for (int j = 0; j < model->ChildCount(); ++j) {
      Transform* match = model->GetChild(j);
      if (match->Name() == child->Name()) {
        CopyTransformRecurse(match, child);
        // The first child of that name is used and later namesakes are ignored.
        break;
      }
    }
  }
}

void Human::ClearCurrentRagdoll() {
  GameObject* ragdoll = currentRagdoll.Get();
  if (!ragdoll) return;
  // A set specificRagdoll marks a ragdoll that goes back to the pool; any other is only switched
  // off and kept for later use.
  if (specificRagdoll) {
    if (PoolManager* pool = Pool()) pool->ReturnToPool(ragdoll);
    specificRagdoll = nullptr;
  } else {
    ragdoll->SetActive(false);
  }
  // The drowning component was added to this ragdoll for one use, so it must not stay on when the
  // ragdoll is used again.
  if (ragdollDrowning) Engine::Destroy(ragdollDrowning.Get());
  ragdollDrowning = nullptr;
  currentRagdoll = nullptr;
}

// Plays steps or splashes at a pace set by the animation's movement amounts. The source first
// plays a step as its own clip; later sounds are laid over it whenever timeToClipEnd runs out.
void Human::Footsteps() {
  AnimationController* ac = animController.Get();
  SurfaceSensor* sensor = ac ? ac->SurfaceSensor.Get() : nullptr;
  Engine::AudioSource* source = AudioSource.Get();
  if (!ac || !sensor || !source || !(sensor->AboveGround() || sensor->InWater())) return;
  // The larger of the two amounts counts, doubled. An amount of 0.5 gives a rate of 1; 0.25 gives
  // 0.5, which is slowed to 0.125; 0.1 ends at 0.05 and stays silent.
  float rate = 2 * std::max(std::abs(ac->GetForwardAmount()), std::abs(ac->GetStrafeAmount()));
  if (rate <= 0.6f) rate *= 0.25f;
  if (rate <= 0.1f) return;
  // An empty clip list plays nothing rather than reading past its end.
  auto clipAt = [](const std::vector<std::shared_ptr<Engine::AudioClip>>& clips, int index) {
    return index >= 0 && index < static_cast<int>(clips.size()) ? clips[static_cast<std::size_t>(index)] : nullptr;
  };
  if (!source->IsPlaying()) {
    auto clip = clipAt(footsteps, footstepIndex);
    if (!clip) return;
    source->SetClip(clip);
    timeToClipEnd = clip->Length();
    source->Play();
    return;
  }
  // The timer runs at the rate, not in real time: a clip of one second at a rate of 2 is followed
  // by the next sound after half a second.
  timeToClipEnd -= rate * Engine::Time::DeltaTime();
  if (timeToClipEnd > 0) return;
  // Both indices move on together whatever the surface, and wrap to 0 at the end of their lists.
  // An empty list keeps its index at 0.
  footstepIndex = footstepIndex + 1 >= static_cast<int>(footsteps.size()) ? 0 : footstepIndex + 1;
  SplashIndex = SplashIndex + 1 >= static_cast<int>(SwimSplashes.size()) ? 0 : SplashIndex + 1;
  timeToClipEnd = source->Clip() ? source->Clip()->Length() : 0;
  auto clip = sensor->InWater() ? clipAt(SwimSplashes, SplashIndex) : clipAt(footsteps, footstepIndex);
  if (clip) source->PlayOneShot(clip);
}

void Human::Swim() {
  AnimationController* ac = animController.Get();
  SurfaceSensor* sensor = ac ? ac->SurfaceSensor.Get() : nullptr;
  if (sensor) {
    Vector3 p = transform()->Position();
    // The clamp keeps a long frame from carrying the body past the surface. With SwimLerpMult at 5
    // and a frame of 0.02 seconds the share is 0.1, so a body 2 units too low rises by 0.2.
    const float t = std::clamp(SwimLerpMult * Engine::Time::DeltaTime(), 0.0f, 1.0f);
    p.y += (sensor->CurrWaterSurfaceHeight() + SwimOffset - p.y) * t;
    transform()->SetPosition(p);
  }
  Weapons::WeaponController* wc = weaponController.Get();
  Weapons::Weapon* w = wc ? wc->CurrentWeapon() : nullptr;
  // The name test keeps the switch from being repeated on each call once the fists are out.
  if (wc && w && w->gameObject()->Name() != "Fists") {
    wc->ActivateFists();
    wc->ChangeMeleeSpriteForWater();
    Engine::Log::Info("In the water");
  }
}

}  // namespace Game::Character
