#pragma once
// The body of every drivable thing: a physical object with a low-detail model while parked, that
// borrows a driving controller from the pool while the player drives it. Its collisions hurt what
// it strikes (and, for some kinds, itself).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/math/Vector.h"
#include "game/foundation/pool/IInitable.h"
#include "game/foundation/timing/SlowUpdateProc.h"
#include "game/vehicles/VehicleType.h"

namespace Engine {
class BoxCollider;
class Collision;
class Material;
class NavMeshObstacle;
class Renderer;
class Rigidbody;
class Transform;
}  // namespace Engine

namespace Game::Character {
class HitEntity;
class WaterSensor;
}  // namespace Game::Character

namespace Game::Vehicle {

class DriverStatus;
class DummyDriver;
class VehicleController;
class VehicleSound;
class VehicleSpecific;
class VehicleStatus;
class DrivableVehicle;

struct VehiclePointsContainer {
  Engine::Ref<Engine::Transform> CenterOfMass;
  Engine::Ref<Engine::Transform> DriverPosition;
  Engine::Ref<Engine::Transform> TrafficDriverPosition;
  // 0 the left door, 1 the right door.
  std::vector<Engine::Ref<Engine::Transform>> EnterFromPositions;
  Engine::Ref<Engine::Transform> JumpOutPosition;
};

enum class VehicleDoor { LeftDoor = 0, RightDoor = 1 };

// The interaction box by which a character finds the vehicle.
class VehicleSource : public Engine::Component {
 public:
  Engine::Ref<Engine::BoxCollider> sourceCollider;
  Engine::Ref<DrivableVehicle> owner;

  Engine::BoxCollider* SourceCollider();
  DrivableVehicle* RootVehicle();
  void SetRootVehicle(DrivableVehicle* vehicle) { owner = vehicle; }
};

// On a child with its own collider: its collisions reach the body as the body's own.
class OnCollisionEnterRerouting : public Engine::Component {
 public:
  Engine::Ref<DrivableVehicle> Reciever;
  void OnCollisionEnter(const Engine::Collision& collision) override;
};

class DrivableVehicle : public Engine::Component, public GlobalComponent::IInitable {
 public:
  static constexpr float MaxSpeedToEnter = 20;  // m/s
  static constexpr float MagicConstant = 0.083f;
  static constexpr float BrakeTorqueOnStart = 10;

  // The shared layer numbers, resolved by name on the first wake of any body while still 0.
  static int terrainLayerNumber() { return terrainLayer; }
  static void terrainLayerNumber(int v) { terrainLayer = v; }
  static int chatacterLayerNumber() { return characterLayer; }
  static void chatacterLayerNumber(int v) { characterLayer = v; }
  static int staticObjectLayerNumber() { return staticObjectLayer; }
  static void staticObjectLayerNumber(int v) { staticObjectLayer = v; }
  static int smallDynamicLayerNumber() { return smallDynamicLayer; }
  static void smallDynamicLayerNumber(int v) { smallDynamicLayer = v; }
  static int complexStaticObjectLayerNumber() { return complexStaticObjectLayer; }
  static void complexStaticObjectLayerNumber(int v) { complexStaticObjectLayer = v; }
  static int bigDynamicLayerNumber() { return bigDynamicLayer; }
  static void bigDynamicLayerNumber(int v) { bigDynamicLayer = v; }
  static int defaultLayerNumber() { return defaultLayer; }
  static void defaultLayerNumber(int v) { defaultLayer = v; }

  std::string carName;
  bool DebugLog = false;
  Engine::Ref<Engine::GameObject> VehicleSubstrateColider;
  Engine::Ref<Engine::GameObject> Wheels;
  bool shark = false;
  Engine::Ref<Engine::GameObject> sharkDriver;
  Engine::Ref<Engine::Transform> sharkTransform;
  Engine::Ref<Engine::Transform> sharkTransformPosition;
  Engine::Ref<Engine::GameObject> VehicleControllerPrefab;
  Engine::Ref<VehicleSpecific> VehicleSpecificPrefab;
  Engine::Ref<VehicleSound> SoundsPrefab;
  Engine::Ref<Engine::GameObject> SimpleModel;
  std::vector<Engine::Ref<Engine::Renderer>> BodyRenderers;
  std::vector<std::shared_ptr<Engine::Material>> BodyMaterials;
  bool Tuning = false;
  bool OnGround = false;
  float Acceleration = 1;
  float MaxSpeed = 100;  // km/h
  float DamagePerSpeed = 10;
  float SpeedForImpact = 7;  // m/s
  bool DamagingFromCollision = true;
  VehiclePointsContainer VehiclePoints;
  Engine::Ref<Character::WaterSensor> WaterSensor;
  float MaxAcceptableWaterHigh = 0.8f;
  float ToSitPositionLerpTic = 0.15f;
  Engine::Ref<DriverStatus> CurrentDriver;
  bool AnimateGetInOut = false;
  bool DeepInWater = false;
  Engine::Ref<Vehicle::DummyDriver> DummyDriver;
  int bodyMaterialIndex = -1;
  int matId = 0;
  Engine::Ref<Engine::NavMeshObstacle> obstacle;
  Engine::Ref<Engine::BoxCollider> boxSource;
  std::optional<GlobalComponent::SlowUpdateProc> verySlowUpdateProc;
  float waterDepth = -1000;
  float hitTimer = 1;
  bool isTransformer = false;
  Engine::Ref<VehicleSource> vehicleSource;
  Engine::Ref<VehicleController> controller;
  float ExitRightMinDistance = 0;
  float ExitLeftMinDistance = 0;
  float ExitUpMinDistance = 3;
  Engine::Ref<VehicleController> oldController;
  Engine::Ref<VehicleStatus> vehStatus;
  // The body's rigid body, found on the root on first use (GetMainRigidbody).
  Engine::Ref<Engine::Rigidbody> MainRigidbody;

  // ---- the overridable operations, in slot order
  virtual VehicleType GetVehicleType() const { return VehicleType::Car; }
  virtual bool HasExitAnimation() const { return true; }
  virtual bool HasEnterAnimation() const { return true; }
  virtual bool IsControlsPlayerAnimations() const { return false; }
  virtual void ApplyStabilization(float force) { (void)force; }
  virtual void OnDriverStatusDamageEvent(float damage, Character::HitEntity* owner) { (void)damage, (void)owner; }
  virtual void CheckLocationOnGround() { OnGround = true; }
  virtual void SetDummyDriver(Vehicle::DummyDriver* driver);
  void Awake() override;
  void Init() override;
  void DeInit() override;
  virtual bool IsAbleToEnter();
  virtual bool PointOnTheLeft(Engine::Vector3 pointPosition);
  virtual void ConstraintsSetup(bool isin) { (void)isin; }
  // The driver's damageable status stands for the driver until the player lands; its faction
  // becomes the vehicle's.
  virtual void Drive(Character::HitEntity* driver);
  virtual void SteerStabilization(float steer) { (void)steer; }
  virtual void GetOut();
  virtual bool AddObstacle();
  virtual void RemoveObstacle();
  virtual void StopVehicle();
  void OnCollisionEnter(const Engine::Collision& collision) override;
  virtual void OnCollisionSpecific(const Engine::Collision& collision) { (void)collision; }
  virtual void OpenVehicleDoor(VehicleDoor door, bool isGettingIn) { (void)door, (void)isGettingIn; }
  virtual Engine::Vector3 GetExitPosition(bool toLeft);
  virtual bool IsDoorBlockedOffset(Engine::LayerMask blockedLayerMask, Engine::Transform* driver,
                                   Engine::Vector3& offset, bool horizontalCheckOnly);
  void FixedUpdate() override;

  void Start() override;
  void OnEnable() override;

  // ---- the rest of the interface
  VehicleStatus* GetVehicleStatus();
  Engine::Rigidbody* GetMainRigidbody();
  // Signed forward speed, km/h; 0 without a body.
  float Speed() const;
  bool DriverIsVulnerable();
  VehicleSource* GetVehicleSource() const { return vehicleSource.Get(); }
  void ChangeBodyColor(const std::vector<Engine::Ref<Engine::Renderer>>& renderers);
  void ApplyCenterOfMass(Engine::Transform* newCenterOfMass);
  void CalculateInertiaTensor();
  void ChangeSubstrate(bool isSubstrate);
  void ResetDriver();
  void DestroyVehicle();
  void DrowningDummyDriver();
  void VerySlowUpdate();

 protected:
  // The effect row and self-damage of one collision, shared by the reroutings.
  void Effects(const Engine::Collision& collision);
  virtual void OnFirstFrame() { DamagingFromCollision = false; }

 private:
  friend class OnCollisionEnterRerouting;
  Engine::Routine CheckingIsOnWater();
  static void ResolveLayers();
  bool inertiaPending = false;

  static inline int terrainLayer = 0;
  static inline int characterLayer = 0;
  static inline int staticObjectLayer = 0;
  static inline int smallDynamicLayer = 0;
  static inline int complexStaticObjectLayer = 0;
  static inline int bigDynamicLayer = 0;
  static inline int defaultLayer = 0;
};

}  // namespace Game::Vehicle
