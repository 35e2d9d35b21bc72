/*
 * Runs the body shared by the drivable vehicles, from being lent and set up to being driven,
 * damaged, flooded and put away. Init prepares the status, mass and paint; Drive borrows a
 * controller from the pool and GetOut hands it back through a callback; DeInit clears what is
 * left. Between these, the fixed step refreshes the water height and acts on it, while a slower
 * timer removes bodies outside the active sectors. Collisions are turned first into sound and
 * particles, then into damage. References to pooled or destroyable objects are tested before use,
 * because their targets can vanish between steps.
 */
#include "game/vehicles/DrivableVehicle.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/characters/damage/DamageType.h"
#include "game/characters/player/PlayerInteractionsManager.h"
#include "game/characters/sensors/WaterSensor.h"
#include "game/foundation/managers/GameManager.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/foundation/sectors/SectorManager.h"
#include "game/missions/events/GameEventManager.h"
#include "game/vehicles/DriverStatus.h"
#include "game/vehicles/VehicleStatus.h"
#include "game/vehicles/controllers/VehicleController.h"
#include "game/vehicles/controllers/VehicleSpecific.h"
#include "game/vehicles/standins/PointSoundManager.h"
#include "game/vehicles/standins/VehicleStandIns.h"

namespace Game::Vehicle {

using Engine::Collision;
using Engine::GameObject;
using Engine::Log;
using Engine::Quaternion;
using Engine::Transform;
using Engine::Vector3;
using GlobalComponent::PointSoundManager;
using GlobalComponent::PoolManager;
using GlobalComponent::TypeOfSound;
using PoolEvent = GlobalComponent::PoolEventProcessor::PoolEvent;

namespace {

constexpr float kVerySlowUpdateSeconds = 10;
constexpr float kWaterCheckSeconds = 0.5f;
// The impact thresholds are compared with the speed along the contact normal, not with the
// vehicle's full speed.
constexpr float kStrongHitImpact = 30;
constexpr float kHitImpact = 7;
constexpr float kSmallHitImpact = 2;
constexpr float kLightPropMass = 5;
constexpr float kDriverReactionImpact = 15;

// Gives null when the scene has no event manager, so callers test the result before raising an
// event.
GlobalComponent::IEvent* EventHub() {
  auto* hub = Engine::FindObjectOfType<GlobalComponent::GameEventManager>();
  return hub ? &hub->Event : nullptr;
}

}  // namespace

// ---- VehicleSource, OnCollisionEnterRerouting

Engine::BoxCollider* VehicleSource::SourceCollider() {
  if (!sourceCollider) sourceCollider = GetComponent<Engine::BoxCollider>();
  return sourceCollider.Get();
}

// Awake of the vehicle normally fills in owner; the search through the parents covers a call made
// before that.
DrivableVehicle* VehicleSource::RootVehicle() {
  if (!owner) owner = GetComponentInParent<DrivableVehicle>(true);
  return owner.Get();
}

// Passes on collisions received by another object, so they get the same effects and damage as the
// body's own.
void OnCollisionEnterRerouting::OnCollisionEnter(const Collision& collision) {
  if (DrivableVehicle* body = Reciever.Get()) body->OnCollisionEnter(collision);
}

// ---- wake, first frame, enable

void DrivableVehicle::ResolveLayers() {
  auto resolve = [](int& layer, const char* name) {
    // A layer that already has a nonzero value is kept; zero means not yet resolved.
    if (layer == 0) layer = Engine::Layers::NameToLayer(name);
  };
  resolve(terrainLayer, "Terrain");
  resolve(characterLayer, "Character");
  resolve(staticObjectLayer, "SimpleStaticObject");
  resolve(smallDynamicLayer, "SmallDynamic");
  resolve(complexStaticObjectLayer, "ComplexStaticObject");
  resolve(bigDynamicLayer, "BigDynamic");
  resolve(defaultLayer, "Default");
}

void DrivableVehicle::Awake() {
  ResolveLayers();
  // Readers of the body (the characters) find its rigid body and status from the start.
  GetMainRigidbody();
  GetVehicleStatus();
  AnimateGetInOut = true;
  vehicleSource = GetComponentInChildren<VehicleSource>(true);
  if (VehicleSource* source = vehicleSource.Get()) {
    boxSource = source->SourceCollider();
    source->owner = this;
  }
  // The timer exists only from here on, which is why FixedUpdate tests it before use.
  verySlowUpdateProc.emplace([this] { VerySlowUpdate(); }, kVerySlowUpdateSeconds);
  isTransformer = GetComponent<CarTransformer>() != nullptr;
}

void DrivableVehicle::Start() { OnFirstFrame(); }

void DrivableVehicle::OnEnable() {
  // Brakes are set on every enable, so a body switched on again does not roll off.
  StopVehicle();
  StartRoutine(CheckingIsOnWater());
}

Engine::Routine DrivableVehicle::CheckingIsOnWater() {
  for (;;) {
    co_await Engine::WaitForSeconds(kWaterCheckSeconds);
    // waterDepth is the height of the surface, not a depth. At height 10, upright, with a limit of
    // 1.5, the mark is 11.5, so a surface at 12 is deep. Upside down the mark falls to 8.5, and
    // shallower water is enough. The flag can lag the water by up to the half-second wait.
    DeepInWater = transform()->Position().y + transform()->Up().y * MaxAcceptableWaterHigh < waterDepth;
  }
}

// ---- lending and returning

void DrivableVehicle::Init() {
  if (!VehicleControllerPrefab) {
    Log::Error("{0} DrivableVehicle is missing VehicleControllerPrefab", gameObject()->Name());
    return;
  }
  // The status comes before the centre of mass, because the inertia computed there takes its size
  // from the collider on the status object.
  if (VehicleStatus* status = GetVehicleStatus()) status->Initialization(true);
  ApplyCenterOfMass(VehiclePoints.CenterOfMass.Get());
  ChangeBodyColor(BodyRenderers);
  if (!WaterSensor) WaterSensor = GetComponentInChildren<Character::WaterSensor>(true);
  if (Character::WaterSensor* sensor = WaterSensor.Get()) sensor->Init();
}

// Puts the body away without going through GetOut: the controller goes straight to the pool, so no
// get-out event is raised from here. The return event registered in Drive still shows the simple
// model.
void DrivableVehicle::DeInit() {
  AnimateGetInOut = true;
  if (VehicleController* borrowed = controller.Get()) PoolManager::Instance().ReturnToPool(borrowed->gameObject());
  controller.Reset();
  StopVehicle();
  if (Character::WaterSensor* sensor = WaterSensor.Get()) sensor->Reset();
}

// ---- queries

VehicleStatus* DrivableVehicle::GetVehicleStatus() {
  if (!vehStatus) vehStatus = GetComponentInChildren<VehicleStatus>(true);
  return vehStatus.Get();
}

Engine::Rigidbody* DrivableVehicle::GetMainRigidbody() {
  if (!MainRigidbody) MainRigidbody = GetComponent<Engine::Rigidbody>();
  return MainRigidbody.Get();
}

float DrivableVehicle::Speed() const {
  // A const method cannot store the found body as GetMainRigidbody does, so it searches again
  // while none is cached.
  const Engine::Rigidbody* body = MainRigidbody ? MainRigidbody.Get() : GetComponent<Engine::Rigidbody>();
  if (body == nullptr) return 0;
  // Speed along the forward axis in km/h: 10 m/s ahead gives 36, reversing gives a negative value,
  // and a pure sideways slide gives 0.
  return Vector3::Dot(body->Velocity(), body->transform()->Forward()) * 3.6f;
}

// A vehicle without a status gives its driver no protection.
bool DrivableVehicle::DriverIsVulnerable() {
  VehicleStatus* status = GetVehicleStatus();
  return !(status && status->IsArmored());
}

bool DrivableVehicle::IsAbleToEnter() {
  Engine::Rigidbody* body = GetMainRigidbody();
  // The full velocity in any direction, without the 3.6 factor of Speed, so MaxSpeedToEnter is not
  // in km/h.
  const float speed = body ? body->Velocity().Magnitude() : 0;
  return speed < MaxSpeedToEnter && !isTransformer && !gameObject()->CompareTag("Racer");
}

bool DrivableVehicle::PointOnTheLeft(Vector3 point) {
  Engine::Rigidbody* body = GetMainRigidbody();
  const Transform* t = body ? body->transform() : transform();
  const Vector3 right = t->Right();
  return Vector3::Distance(point, t->Position() + right) < Vector3::Distance(point, t->Position() - right);
}

Vector3 DrivableVehicle::GetExitPosition(bool toLeft) {
  // Entry point 1 serves the left side and 0 the right; a missing point falls back to the
  // vehicle's own position.
  const std::size_t index = toLeft ? 1 : 0;
  if (index < VehiclePoints.EnterFromPositions.size())
    if (const Transform* point = VehiclePoints.EnterFromPositions[index].Get()) return point->Position();
  return transform()->Position();
}

// Looks for room beside the vehicle and sets offset on every path. False means the left side is
// free; true means it is blocked, and offset then points right or, failing that, up. Callers
// therefore need offset in both cases.
bool DrivableVehicle::IsDoorBlockedOffset(Engine::LayerMask mask, Transform* driver, Vector3& offset,
                                          bool horizontalCheckOnly) {
  const Transform* t = transform();
  const float height = VehicleSpecificPrefab ? VehicleSpecificPrefab->MaxHeight : 0;
  // The side rays start at half the interior's height; without an interior prefab they start at
  // the vehicle's origin.
  const Vector3 origin = t->Position() + t->Up() * (height * 0.5f);
  const Vector3 right = t->Right();
  const bool leftBlocked = Engine::Physics::Raycast(origin, right * -1.0f, ExitLeftMinDistance, mask);
  bool leftFree = !leftBlocked;
  // A clear side ray is not enough when a driver is given: a second ray runs down the full height
  // of the driver's capsule, from its top, and a hit there also counts as blocked.
  if (leftFree && !horizontalCheckOnly && driver) {
    if (const auto* capsule = driver->GetComponent<Engine::CapsuleCollider>()) {
      const Transform* ct = capsule->transform();
      const Vector3 top = ct->Position() + ct->Rotation() * capsule->Center() + ct->Up() * (capsule->Height() * 0.5f);
      leftFree = !Engine::Physics::Raycast(top, ct->Up() * -1.0f, capsule->Height(), mask);
    }
  }
  if (leftFree) {
    offset = right * -ExitLeftMinDistance;
    return false;
  }
  // The right side gets only the horizontal ray, and the way up is taken without a test.
  if (!Engine::Physics::Raycast(origin, right, ExitRightMinDistance, mask))
    offset = right * ExitRightMinDistance;
  else
    offset = t->Up() * ExitUpMinDistance;
  return true;
}

// ---- paint, mass, substrate

void DrivableVehicle::ChangeBodyColor(const std::vector<Engine::Ref<Engine::Renderer>>& renderers) {
  if (!Tuning) return;
  // No paints to choose from: the body keeps its own.
  if (BodyMaterials.empty()) return;
  // The paint is drawn once and the index kept, so later calls with other renderers get the same
  // colour. A valid index set beforehand is respected.
  if (bodyMaterialIndex < 0 || bodyMaterialIndex >= static_cast<int>(BodyMaterials.size())) {
    bodyMaterialIndex = Engine::Random::Shared().Range(0, static_cast<int>(BodyMaterials.size()));
    matId = bodyMaterialIndex;
  }
  const std::shared_ptr<Engine::Material>& paint = BodyMaterials[static_cast<std::size_t>(bodyMaterialIndex)];
  for (const auto& ref : renderers) {
    Engine::Renderer* renderer = ref.Get();
    if (!renderer) continue;
    std::vector<std::shared_ptr<Engine::Material>> materials = renderer->sharedMaterials();
    // With a single slot there is nothing else to preserve, so the whole list is replaced.
    if (materials.size() <= 1) {
      renderer->SetSharedMaterials({paint});
      continue;
    }
    // Among several slots, the last one whose material name starts with "Body" is painted, and
    // glass or trim in the others stays. Without such a slot the renderer is left alone. A paint
    // whose own name lacks that start would not be found by a later repaint.
    int slot = -1;
    for (std::size_t i = 0; i < materials.size(); ++i)
      if (materials[i] && materials[i]->Name().compare(0, 4, "Body") == 0) slot = static_cast<int>(i);
    if (slot < 0) continue;
    materials[static_cast<std::size_t>(slot)] = paint;
    renderer->SetSharedMaterials(std::move(materials));
  }
}

// The marker's local position is scaled to the vehicle: -0.5 at scale 2 becomes -1. A null marker
// leaves the centre as it was, but the inertia is still recomputed.
void DrivableVehicle::ApplyCenterOfMass(Transform* newCenterOfMass) {
  Engine::Rigidbody* body = GetMainRigidbody();
  if (body && newCenterOfMass)
    body->SetCenterOfMass(Vector3::Scale(newCenterOfMass->LocalPosition(), transform()->LocalScale()));
  CalculateInertiaTensor();
}

void DrivableVehicle::CalculateInertiaTensor() {
  Engine::Rigidbody* body = GetMainRigidbody();
  VehicleStatus* status = GetVehicleStatus();
  const Engine::Collider* collider = status ? status->GetComponent<Engine::Collider>() : nullptr;
  if (!body || !collider) return;
  // A body lent while its scene is still being built has no live colliders yet; it takes its
  // inertia at its first fixed step instead of a zero one now.
  inertiaPending = !collider->IsActiveAndEnabled();
  if (inertiaPending) return;
  // Bounds are aligned to the world axes, so a turned vehicle would measure too large. The body is
  // set to no rotation for the reading and turned back at the end.
  const Quaternion rotation = transform()->Rotation();
  transform()->SetRotation(Quaternion::Identity());
  const Vector3 size = collider->bounds().extents * 2.0f;
  const float m = body->Mass() * MagicConstant;
  // The solid box formula: each axis takes the squares of the other two sides. A size of 2 by 1.5
  // by 4 gives 18.25, 20 and 6.25, each times m, so rolling about z is the easiest.
  body->SetInertiaTensor({m * (size.y * size.y + size.z * size.z), m * (size.x * size.x + size.z * size.z),
                          m * (size.x * size.x + size.y * size.y)});
  body->SetInertiaTensorRotation(Quaternion::Identity());
  body->SetAngularVelocity(Vector3::Zero());
  transform()->SetRotation(rotation);
}

void DrivableVehicle::ChangeSubstrate(bool isSubstrate) {
  // Wheels and the substitute collider are swapped as a pair; with one of them absent neither
  // changes. Drive asks for the wheels and the callback in GetOut for the collider.
  if (!Wheels || !VehicleSubstrateColider) return;
  Wheels->SetActive(!isSubstrate);
  VehicleSubstrateColider->SetActive(isSubstrate);
}

// ---- drivers

void DrivableVehicle::ResetDriver() {
  CurrentDriver.Reset();
  // An animal keeps its faction when the rider is gone.
  if (GetComponent<AnimalSpecific>()) return;
  if (VehicleStatus* status = GetVehicleStatus()) status->Faction = Character::Faction::NoneFaction;
}

void DrivableVehicle::SetDummyDriver(Vehicle::DummyDriver* driver) {
  if (!driver) return;
  DummyDriver = driver;
  CurrentDriver = driver->DriverStatus;
  Engine::Ref<DrivableVehicle> self = this;
  // Clears the link when the dummy goes back to the pool, so the vehicle does not hold a driver
  // that may be lent elsewhere.
  PoolManager::Instance().AddBeforeReturnEvent(driver->gameObject(), PoolEvent([self](GameObject*) {
                                                 DrivableVehicle* body = self.Get();
                                                 if (!body) return;
                                                 body->DummyDriver.Reset();
                                                 auto* hub = Character::PlayerInteractionsManager::Instance();
                                                 // If this is the last vehicle recorded for the
                                                 // player, the driver and faction may already be the
                                                 // player's, so both are left alone.
                                                 if (hub && hub->LastDrivableVehicle.Get() == body) return;
                                                 body->CurrentDriver.Reset();
                                                 if (VehicleStatus* status = body->GetVehicleStatus())
                                                   status->Faction = Character::Faction::NoneFaction;
                                               }));
}

// Called on every fixed step, but acts only with deep water and a dummy present. The ragdoll
// receives the surface height that FixedUpdate has just refreshed.
void DrivableVehicle::DrowningDummyDriver() {
  Vehicle::DummyDriver* driver = DummyDriver.Get();
  if (!DeepInWater || !driver) return;
  driver->DropRagdoll(nullptr, Vector3::Zero(), false, true, waterDepth);
  ResetDriver();
}

void DrivableVehicle::DestroyVehicle() {
  // A traffic driver on board takes over the whole removal. Otherwise the pool is tried first, and
  // outright destruction is left for a body the pool does not accept.
  if (auto* traffic = GetComponentInChildren<TrafficDriver>(true)) {
    traffic->DestroyVehicle();
    return;
  }
  if (PoolManager::Instance().ReturnToPool(gameObject())) return;
  if (Managers::GameManager::ShowDebugs) Log::Debug("Shouldn't happen: Vehicle Destroy on DrivableVehicle");
  Engine::Destroy(gameObject());
}

void DrivableVehicle::VerySlowUpdate() {
  // Without a sector manager every body counts as in an active sector and stays.
  const GlobalComponent::SectorManager* sectors = GlobalComponent::SectorManager::Find();
  if (!sectors || sectors->IsInActiveSector(transform()->Position())) return;
  // Racers stay even outside the active sectors.
  if (gameObject()->CompareTag("Racer") || gameObject()->CompareTag("PlayerRacer")) return;
  DestroyVehicle();
}

// ---- getting in and out

void DrivableVehicle::Drive(Character::HitEntity* driver) {
  // A vehicle that already has a controller is left untouched, so a second call cannot borrow
  // another.
  if (!VehicleControllerPrefab || controller) return;
  ChangeSubstrate(false);
  if (VehicleStatus* status = GetVehicleStatus()) {
    status->Initialization(true);
    status->SetCameraIgnoreCollision();
    // A null driver stands for the player.
    status->Faction = driver ? driver->Faction : Character::Faction::Player;
  }
  if (Engine::Rigidbody* body = GetMainRigidbody()) body->SetVelocity(Vector3::Zero());
  PoolManager& pool = PoolManager::Instance();
  VehicleController* borrowed = pool.GetFromPool<VehicleController>(VehicleControllerPrefab.Get());
  if (!borrowed) {
    Log::Error("{0}: no driving controller could be lent", gameObject()->Name());
    return;
  }
  controller = borrowed;
  // The event captures the model instead of the vehicle, so the model comes back whichever path
  // returns the controller, and nothing is needed from the body itself.
  Engine::Ref<GameObject> simpleModel = SimpleModel;
  pool.AddBeforeReturnEvent(borrowed->gameObject(), PoolEvent([simpleModel](GameObject*) {
                              if (GameObject* model = simpleModel.Get()) model->SetActive(true);
                            }));
  borrowed->transform()->SetParent(transform());
  borrowed->transform()->SetLocalPosition(Vector3::Zero());
  borrowed->transform()->SetLocalRotation(Quaternion::Identity());
  if (shark && sharkDriver) sharkDriver->SetActive(true);
  borrowed->Init(this);
  if (SimpleModel) SimpleModel->SetActive(false);
  // The traffic driver gives way to the new driver and goes back to the pool.
  if (auto* traffic = GetComponentInChildren<TrafficDriver>(true)) pool.ReturnToPool(traffic->gameObject());
  if (GlobalComponent::IEvent* hub = EventHub()) hub->GetIntoVehicleEvent(this);
  AnimateGetInOut = true;
}

void DrivableVehicle::GetOut() {
  CurrentDriver.Reset();
  if (VehicleController* borrowed = controller.Get()) {
    // The controller moves to oldController before its DeInit starts. The vehicle thus counts as
    // undriven at once, while the callback can still find the instance it has to return.
    oldController = borrowed;
    controller.Reset();
    Engine::Ref<DrivableVehicle> self = this;
    // The callback may run after the body is gone, so it looks the body up again. Returning the
    // controller here also triggers the event that shows the simple model.
    borrowed->DeInit([self] {
      DrivableVehicle* body = self.Get();
      if (!body) return;
      body->ChangeSubstrate(true);
      if (VehicleController* old = body->oldController.Get()) PoolManager::Instance().ReturnToPool(old->gameObject());
      body->oldController.Reset();
      if (GlobalComponent::IEvent* hub = EventHub()) hub->GetOutVehicleEvent(body);
      if (body->shark && body->sharkDriver) body->sharkDriver->SetActive(false);
    });
  }
  // For an animal the faction and the camera's collision setting stay as they are.
  if (GetComponent<AnimalSpecific>()) return;
  if (VehicleStatus* status = GetVehicleStatus()) {
    status->RemoveCameraIgnoreCollision();
    status->Faction = Character::Faction::NoneFaction;
  }
}

// ---- obstacle, stopping

bool DrivableVehicle::AddObstacle() {
  // False tells the caller that an obstacle was already there and nothing was added.
  if (obstacle) return false;
  auto* added = gameObject()->AddComponent<Engine::NavMeshObstacle>();
  added->shape = Engine::NavMeshObstacleShape::Box;
  // Without a source box the obstacle keeps its default size and centre.
  if (const Engine::BoxCollider* box = boxSource.Get()) {
    added->size = box->Size();
    added->center = box->Center();
  }
  added->carving = true;
  // The navigation mesh is carved while the vehicle moves too, not just once it has come to rest.
  added->carveOnlyStationary = false;
  obstacle = added;
  return true;
}

void DrivableVehicle::RemoveObstacle() {
  if (Engine::NavMeshObstacle* existing = obstacle.Get()) Engine::Destroy(existing);
  // Clearing the reference lets AddObstacle add a new one later.
  obstacle.Reset();
}

void DrivableVehicle::StopVehicle() {
  for (Engine::WheelCollider* wheel : GetComponentsInChildren<Engine::WheelCollider>(true))
    wheel->SetBrakeTorque(BrakeTorqueOnStart);
}

// ---- collisions

void DrivableVehicle::Effects(const Collision& collision) {
  if (collision.ContactCount() == 0) return;
  const Engine::Collider* other = collision.collider();
  if (!other) return;
  const int layer = other->gameObject()->Layer();
  if (layer == terrainLayer) return;
  const Engine::ContactPoint contact = collision.GetContact(0);
  // Only the part of the relative velocity along the first contact's normal counts. A speed of 10
  // along x against the normal (0.6, 0, 0.8) gives 6, and scraping along a wall gives almost
  // nothing.
  const float impact = std::abs(Vector3::Dot(collision.RelativeVelocity(), contact.normal));
  PointSoundManager* sounds = PointSoundManager::Instance();
  auto play = [&](TypeOfSound type) {
    if (sounds) sounds->PlaySoundAtPoint(contact.point, type);
  };
  auto particles = [&] {
    if (VehicleController* borrowed = controller.Get()) borrowed->Particles(collision);
  };
  if (layer == characterLayer && impact > kHitImpact) {
    // No transformer form yet: a struck player is always a person.
    play(TypeOfSound::CarHitHuman);
    return;
  }
  if (layer == staticObjectLayer || layer == complexStaticObjectLayer) {
    play(impact >= kStrongHitImpact ? TypeOfSound::StrongCarHit : TypeOfSound::CarHit);
    particles();
    return;
  }
  // The minimum impact applies to big dynamic objects alone; the default layer reacts at any
  // strength.
  if ((layer == bigDynamicLayer && impact > kHitImpact) || layer == defaultLayer) {
    play(impact >= kStrongHitImpact ? TypeOfSound::StrongCarHit : TypeOfSound::CarHitCar);
    auto* struck = other->GetComponentInChildren<VehicleStatus>();
    if (!struck) struck = other->GetComponentInParent<VehicleStatus>();
    // The driver reacts only if the struck vehicle would survive: an impact of 20 at 2 damage per
    // unit is 40, so 50 health brings a reaction and 40 does not. OnCollisionEnter applies its
    // damage after Effects, so this reads the health before that damage.
    if (struck && sounds && sounds->DriverReactions && impact >= kDriverReactionImpact &&
        impact * DamagePerSpeed < struck->Health.Current)
      sounds->PlayRandomDriverReaction(contact.point, Engine::Random::Shared().Range(0.5f, 1.5f));
    particles();
    return;
  }
  if (layer == smallDynamicLayer && impact > kSmallHitImpact) {
    const Engine::Rigidbody* body = other->attachedRigidbody();
    if (body) {
      // The timer starts at 1 and loses 2 per second, so light props can sound again after a
      // little over half a second. Heavier props with a rigid body make no sound; props without
      // one are handled like static objects below.
      if (body->Mass() < kLightPropMass && hitTimer < 0) {
        play(TypeOfSound::CarHitHuman);
        hitTimer = 1;
      }
      return;
    }
    play(impact >= kStrongHitImpact ? TypeOfSound::StrongCarHit : TypeOfSound::CarHit);
    particles();
  }
}

void DrivableVehicle::OnCollisionEnter(const Collision& collision) {
  // Effects runs for every collision, while the damage below needs a contact and enough impact.
  Effects(collision);
  const Engine::Collider* other = collision.collider();
  if (!other || collision.ContactCount() == 0) return;
  const Engine::ContactPoint contact = collision.GetContact(0);
  const float impact = std::abs(Vector3::Dot(collision.RelativeVelocity(), contact.normal));
  // Gentler contacts end here, so OnCollisionSpecific is not reached for them either.
  if (impact < SpeedForImpact) return;
  // An impact of 12 at 3 damage per unit deals 36.
  const float damage = impact * DamagePerSpeed;
  auto* struck = other->GetComponentInChildren<VehicleStatus>();
  if (!struck) struck = other->GetComponentInParent<VehicleStatus>();
  const int layer = other->gameObject()->Layer();
  if (struck) {
    // The hit is credited to the current driver, who may be null when nobody is driving.
    struck->OnHit(Character::DamageType::Collision, CurrentDriver.Get(), damage, contact.point,
                  (contact.point - transform()->Position()).Normalized(), 0);
  } else if (layer == bigDynamicLayer) {
    Log::Debug("Player is driving");
    Log::Debug("vehicle: No VehicleStatus found");
  }
  // The vehicle's own damage comes from fixed surroundings only. Terrain is included, although
  // Effects stays silent for it.
  if (DamagingFromCollision &&
      (layer == complexStaticObjectLayer || layer == staticObjectLayer || layer == terrainLayer)) {
    Log::Debug("Damagss");
    if (VehicleStatus* own = GetVehicleStatus())
      own->OnHit(Character::DamageType::Collision, CurrentDriver.Get(), damage, contact.point,
                 contact.normal.Normalized(), 0);
  }
  OnCollisionSpecific(collision);
}

// ---- fixed step

void DrivableVehicle::FixedUpdate() {
  // Retried on each step until the collider is live.
  if (inertiaPending) CalculateInertiaTensor();
  if (verySlowUpdateProc) verySlowUpdateProc->ProceedOnFixedUpdate();
  // The countdown stops once it reaches -1, which is enough for the test below zero in Effects.
  if (hitTimer > -1) hitTimer -= 2 * Engine::Time::DeltaTime();
  Character::WaterSensor* sensor = WaterSensor.Get();
  // The sensor keeps the last surface it left; out of the water there is none, or a car that once
  // drove through a lake would count as deep (and closed) for ever.
  if (sensor) waterDepth = sensor->InWater() ? sensor->CurrWaterSurfaceHeight() : Character::WaterSensor::UnknownHeight;
  // Both the sensor and the slower DeepInWater flag must agree, so a flag left over from the last
  // check does not drown a driver who is already out.
  if (sensor && sensor->InWater() && DeepInWater && CurrentDriver) {
    CurrentDriver->Drowning(waterDepth, 1);
    if (GlobalComponent::IEvent* hub = EventHub()) hub->VehicleDrawingEvent(this);
  }
  // Has to follow the update of waterDepth above, which it passes to the ragdoll.
  DrowningDummyDriver();
  CheckLocationOnGround();
}

}  // namespace Game::Vehicle
