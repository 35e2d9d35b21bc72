#pragma once
// The humanoid character's movement and animator driver. Once per fixed step its owner fills an
// Input and calls Move: the animation state, the camera-relative move turned into forward, turn and
// strafe amounts, the ground check, ground and air velocities, the abilities, the animator's
// parameters, and last the rigid body's velocity. The animator's root motion comes back through
// OnAnimatorMove and sets the walking velocity.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/core/math/Mathf.h"
#include "engine/core/math/Vector.h"
#include "engine/physics/PhysicsTypes.h"
#include "game/characters/movement/AnimState.h"
#include "game/characters/movement/ObstacleHelper.h"
#include "game/vehicles/VehicleType.h"

namespace Engine {
class CapsuleCollider;
class Collider;
class Rigidbody;
class Transform;
}  // namespace Engine

namespace Game::Character {
class AttackState;
class Human;
class SurfaceSensor;
}  // namespace Game::Character

namespace Game::Character::CharacterController {
class ClimbingSensors;
}

namespace Game::Weapons {
class WeaponController;
}

namespace Game::Vehicle {
class DrivableVehicle;
}

namespace RopeNamespace {
class Rope;
}

class AnimationController : public Engine::Component,
                            public Engine::AnimatorMoveReceiver,
                            public Engine::AnimatorIKReceiver {
 public:
  using AnimState = Game::Character::CharacterController::AnimState;
  using VehicleType = Game::Vehicle::VehicleType;

  class Input {
   public:
    Engine::Vector3 camMove;    // world space, camera-relative, length at most 1
    Engine::Vector3 inputMove;  // the raw stick: x sideways, y forwards
    Engine::Vector3 lookPos;
    bool crouch = false;
    bool jump = false;
    bool die = false;
    bool reset = false;
    bool smoothAimRotation = false;
    bool sprint = false;
    bool shootRope = false;
    bool fly = false;
    Game::Character::AttackState* AttackState = nullptr;
  };

  class LookAtWeights {
   public:
    float weight = 1;
    float bodyWeight = 0.2f;
    float headWeight = 2.5f;
    float eyesWeight = 0;
    float clampWeight = 0.5f;
  };

  class AdvancedSettings {
   public:
    float stationaryTurnSpeed = 180;
    float movingTurnSpeed = 360;
    float crouchHeightFactor = 0.6f;
    float FlyHeightFactor = 1.2f;
    float autoTurnThresholdAngle = 100;
    float autoTurnSpeed = 2;
    std::shared_ptr<Engine::PhysicMaterial> zeroFrictionMaterial;
    std::shared_ptr<Engine::PhysicMaterial> highFrictionMaterial;
    float jumpRepeatDelayTime = 0.25f;
    float runCycleLegOffset = 0.2f;
    Engine::LayerMask GroundLayerMask = Engine::LayerMask::Everything();
    float groundStickyEffect = 1;
    float climbVelocityLow = 1;
    float climbVelocityMedium = 1;
    LookAtWeights IdlelookAtWeights;
    LookAtWeights AimlookAtWeights;
    LookAtWeights FlyAimlookAtWeights;
    float DefaultSpeedMult = 1;
    float UnderWaterSpeedMult = 0.5f;
  };

  using Obstacle = Game::Character::CharacterController::Obstacle;

  // The rope shot's stages.
  enum class RopeShootState { FlyStarting = 0, DragStarting = 1, Flying = 2, Default = 3 };

  using OnFallImpact = std::function<void(Engine::Vector3 velocity)>;
  using Jumping = Engine::Event<>;
  using SuperFlyDelegate = Engine::Event<>;

  static constexpr float MaxmaxHeightObstacle = 3.0f;
  static constexpr float ExitTimeMultipler = 0.7f;
  static constexpr int BaseLayer = 0;

  AnimationController();
  ~AnimationController() override;

  float jumpPower = 12;
  float airSpeed = 6;
  float superheroAirSpeed = 5;
  float superheroFastAirSpeed = 10;
  float airControl = 2;
  float gravityMultiplier = 1;
  float moveToSprintMultiplier = 0.8f;
  float moveSpeedMultiplier = 1;
  float animSpeedMultiplier = 1;
  AdvancedSettings advancedSettings;
  bool isAiming = false;
  Engine::LayerMask ObstaclesLayerMask;
  OnFallImpact OnFallImpactCallback;
  Engine::Ref<Game::Weapons::WeaponController> weaponController;
  bool tweakStart = false;
  bool AnimOnGround = true;
  Engine::Ref<Game::Character::SurfaceSensor> SurfaceSensor;
  Engine::Ref<Engine::Animator> MainAnimator;
  bool useIKLook = true;
  bool DebugLog = false;
  Engine::Ref<Engine::GameObject> SmashPrefab;
  Engine::Vector3 SmashOffset{0, 0, 1};
  SuperFlyDelegate StartSuperFlyEvent;
  SuperFlyDelegate StopSuperFlyEvent;
  float originalHeight = 0;
  float lastAirTime = 0;
  Engine::Ref<Engine::CapsuleCollider> capsule;
  Input input;
  float forwardAmount = 0;
  float turnAmount = 0;
  int turnAnimMult = 1;
  float strafeAmount = 0;
  Engine::Vector3 lookPos;
  AnimState animState = AnimState::Move;
  Obstacle obstacle;
  Engine::Vector3 obstacleVelocity;
  bool climbTrigger = false;
  int climbTriggerHash = 0;
  float climbVelocity = 0;
  bool startClimbEvent = false;
  Engine::Vector3 velocity;
  bool isGetinOutState = false;
  Engine::Ref<Engine::Rigidbody> rbody;
  Engine::Ref<Engine::Collider> coll;
  bool meleePerformed = false;
  bool IsSuperFlying = false;
  bool ropeIsActive = false;
  bool isPlayer = false;
  // The player (a Human) among the parents; found once the player class exists.
  Engine::Ref<Game::Character::Human> player;
  float meleeWeaponAttackSpeedMultipler = 1;
  float defaultDrag = 1;
  Engine::Vector3 prevFallVelocity;
  float FUCounts = 0;
  bool resetNearWalls = false;
  bool previousIsAnimOnGround = false;
  int SimpleObjectsLH = -1;
  int ComplexObjectsLH = -1;
  int SmallDynamicLH = -1;

  // Animator parameter ids.
  int ForwardHash = 0, TurnHash = 0, CrouchHash = 0, OnGroundHash = 0, JumpHash = 0, JumpLegHash = 0, StrafeHash = 0,
      StrafeDirHash = 0, SprintHash = 0, ResetHash = 0, DieHash = 0, ClimbLowHash = 0, ClimbMediumHash = 0,
      DoMeleeHash = 0, MeleeHash = 0, MeleeWeaponTypeHash = 0, MeleeWeaponAttackSpeedHash = 0, RangedWeaponTypeHash = 0,
      RangedWeaponShootHash = 0, RangedWeaponRechargeHash = 0, GetInVehicleHash = 0, GetInVehicleHash1 = 0,
      GetOutVehicleHash = 0, GetOutVehicleHash1 = 0, JumpOutVehicleHash = 0, ForceGetVehicleHash = 0, IsMovingHash = 0,
      StartInCarHash = 0, DeadInCarHash = 0, VehicleTypeHash = 0, CharacterLeftFromVehicleHash = 0, NearWallHash = 0,
      IsOnWaterHash = 0, ShootRopeFlyHash = 0, ShootRopeDragHash = 0, RopeFailHash = 0, UseSuperheroLandingsHash = 0,
      FlyingHash = 0, GlidingHash = 0, IsFlyingHash = 0, GroundedSpeedMultiplierHash = 0;

  AnimState defAnimState = AnimState::Move;

  // Wall climbing.
  bool EnableClimbWalls = false;
  bool _hasWall = false;
  Engine::Ref<Game::Character::CharacterController::ClimbingSensors> climbingSensors;
  Engine::Vector3 WallNormal;
  bool tweening = false;
  bool reverseTurn = false;
  float ClimbingForwardSpeed = 3;
  float JumpOffTheWallForce = 500;
  float climbDotParameter = 0.5f;

  // The rope.
  std::vector<Engine::Ref<Engine::GameObject>> ShootRopeButtons;
  Engine::Ref<Engine::GameObject> SprintButton;
  bool useRope = false;
  bool useSuperheroLandings = false;
  Engine::LayerMask WallsLayerMask;
  Engine::LayerMask DoNotShootThroughThisLayerMask;
  Engine::LayerMask DragLayerMask;
  float maxRopeXZDistance = 100;
  float ropeStartForce = 1000;
  float ropeForce = 800;

  Engine::Ref<Engine::GameObject> CharacterModel;
  bool useGravityMults = false;
  float jumpGravityMultiplier = 1;
  float fallGravityMultiplier = 1;
  float MaxFallSpeed = 110;

  float startTime = 0;
  float flyStartDelay = 0.4f;
  Engine::RaycastHit target;
  float dragDelay = 0.5f;
  Engine::Ref<RopeNamespace::Rope> rope;
  float ropeExpandTime = 0.2f;
  float ropeStraighteningTime = 0.2f;
  float dragVerticalSpeedComponent = 5;
  Engine::Vector3 targetOffset{0, 1, 0};
  float cooldownTime = 1;
  float cooldownStartTime = 0;
  float StaminaCost = 0;
  RopeShootState ropeState = RopeShootState::Default;

  float jumpToFallSpeed = 3;
  float fallToGlideSpeed = 10;
  bool flyCameraEnabled = false;
  Engine::Vector3 movingTargetOffset;
  bool _gliding = false;
  float MinHeightForGlide = 5;

  // Super-flight.
  bool UseSuperFly = false;
  std::vector<Engine::Ref<Engine::GameObject>> FlyInputs;
  float FlyInputsCD = 1;
  float MaxAngleNearTheGround = 5;
  float SuperFlyDefaultSpeed = 10;
  float SuperFlySpeed = 10;
  float SuperFlyBackwardsSpeed = 5;
  float SuperFlyStrafeSpeed = 5;
  float SuperFlyDefaultSprintSpeed = 30;
  float SuperFlySprintSpeed = 30;
  bool KeepFlyingAfterRagdoll = true;
  bool RDExpInvulOnFly = false;
  bool RDCollInvulOnFly = false;
  bool UseRopeWhileFlying = false;
  float FlyRotationLerpMult = 10;
  float MaxHigh = 100;
  float OverHighDamagePerTic = 25;
  float FlyInputsCDstart = 0;
  Engine::Vector3 collisionNormal;
  Engine::Ref<Engine::Transform> cameraTransform;
  bool flyNearWalls = false;

  float activateTimer = 0;
  Engine::Ref<Engine::Transform> lookTarget;
  Jumping JumpEvent;

  // The step pipeline, once per fixed step from the owner.
  void Move(const Input& newInput);
  void Initialization();
  void InicializeWithoutDestroyChildAnimator() { ComponentInitialize(); }
  void SetAnimator(Engine::Animator* animator) { MainAnimator = animator; }
  void Reset();

  Engine::Vector2 SpeedMults() const { return {moveSpeedMultiplier, animSpeedMultiplier}; }
  void SetSpeedMults(Engine::Vector2 mults) {
    moveSpeedMultiplier = mults.x;
    animSpeedMultiplier = mults.y;
  }
  float AirSpeed() const { return airSpeed; }
  void SetAirSpeed(float speed) { airSpeed = speed; }
  AnimState CurAnimState() const { return animState; }
  bool IsWallClimbing() const { return animState == AnimState::WallClimb; }
  bool IsRopeFlying() const { return ropeIsActive; }
  bool IsGettingInOrOut() const { return isGetinOutState; }
  bool IsAming() const { return isAiming; }
  float GetForwardAmount() const { return forwardAmount; }
  float GetStrafeAmount() const { return strafeAmount; }
  bool CanShootInCurrentState() const;
  bool NeedSpeedCheckInCurrentState() const;
  bool NeedCollisionCheckInCurrentState() const;
  bool CanRotate() const {
    return animState == AnimState::Move || animState == AnimState::Crouch || animState == AnimState::Fly;
  }
  bool hasWall() const { return _hasWall; }
  // A change switches the current camera mode's parameter mode to "WallClimb" or back to "Default".
  void SetHasWall(bool value);
  bool IsGliding() const { return _gliding; }
  void SetIsGliding(bool value) { _gliding = value; }
  bool FlyNearWalls() const { return flyNearWalls; }
  // Available; nothing calls it.
  void PreventStandingInLowHeadroom();

  // The steps of Move, in its order.
  void UpdateAnimState();
  void ConvertMoveInput();
  void TurnTowardsCameraForward();
  void ScaleCapsule();
  void ApplyExtraTurnRotation();
  void AnimOnGroundCheck();
  void SetFriction();
  bool ShouldStickToTheGround() const;
  void HandleGroundedVelocities();
  void HandleAirborneVelocities();
  bool CanJump();
  void UpdateAnimator();
  // The run cycle's phase in [0, 1], shifted by the leg offset.
  static float RunCycle(float normalizedTime, float legOffset) {
    return Engine::Mathf::Repeat(normalizedTime + legOffset, 1.0f);
  }
  // Someone tagged "Player" or "Robot" within 4 m in front, at shooting height.
  bool HasRobotInFront() const;
  // Hooks of the clips, by name: the smash's blast, and the start of a get-in's seat blend.
  void Smash();
  void StartTweak() { tweakStart = true; }

  // Super-flight and gliding.
  void ManageSuperFlying();
  void StartSuperFlying();
  void StopSuperFlying();
  bool CanStartSuperFly() const;
  // From the root-motion callback; lookDelta is the look point in the character's own frame.
  void SuperFlyMovement(Engine::Vector3 lookDelta);
  void SetGliding(bool on);
  bool EnoughHeightForGlide() const;
  using Buttons = std::vector<Engine::Ref<Engine::GameObject>>;
  // Inverts the buttons once the cooldown since startTime has passed; returns the new start time.
  static float SwitchButtonsState(const Buttons& buttons, float startTime, float cooldown);
  // Shows all buttons again once the first is hidden and the cooldown has passed.
  static void AutoResetButtonsState(const Buttons& buttons, float startTime, float cooldown);
  void SetCapsuleToVertical();
  void SetCapsuleToHorizontal();
  void ResetDrag();
  void ResetCollisionNormal();
  void SetCollisionInvulStatus(bool status);
  void SetExplosionInvulStatus(bool status);
  void UpdatePlayerStats();
  // The knock-down protection the running flight took on the player. The stop and Reset give back
  // exactly these, so a flight cut short by a ragdoll or a resurrection leaks no holder.
  bool flightHoldsCollInvul = false;
  bool flightHoldsExpInvul = false;

  // Wall climbing and obstacle vaulting.
  void WallClimbCheck();
  void CheckClimbSensors();
  void JumpOffTheWall();
  // Turns to the surface of an ongoing contact while climbing.
  void FaceWall(const std::vector<Engine::ContactPoint>& contacts);
  bool IsClimbAngle(Engine::Vector3 normal) const {
    return std::abs(Engine::Vector3::Dot(Engine::Vector3::Up(), normal)) < climbDotParameter;
  }
  void CheckForObstacles();
  // Hooks of the vault clips, by name; ClimbEnd also from the resurrection.
  void ClimbStart();
  void ClimbEnd();
  // Available; nothing calls it.
  bool CanClimb() const;

  void HandleRopeStage();

  // Vehicles: the get-in and get-out clips' triggers, and the get-in/out state that lasts until the
  // exit clip is mostly done (ExitAnimEnd, a delayed call by that name).
  void GetInOutVehicle(VehicleType vehicleType, bool isGettingIn, bool force, bool isLeft, bool jump, bool jumpInAir);
  // Starts seated (available; nothing calls it).
  void StartInCar(VehicleType vehicleType, bool force, bool driverDead);
  void ExitAnimEndDelay(float delay);
  void ExitAnimStart();
  void ExitAnimEnd();
  void SetGetInTrigger(const Game::Vehicle::DrivableVehicle* vehicle);
  void ResetTriggersForAnimal();
  // Hides the object while on (available; not called).
  static void NotAnimatedGetInOutVehicle(bool on, Engine::GameObject* object);

  // The root-motion callback, and its walking share given the animator's displacement this update.
  void OnAnimatorMove() override;
  void ApplyRootMotion(Engine::Vector3 deltaPosition, Engine::Quaternion rootRotation, float stepTime);
  // The look-at pass: head and body toward the look point, with the weights of the aim.
  void OnAnimatorIK(int layerIndex) override;
  Engine::Transform* LookTarget() const { return lookTarget.Get(); }
  void SetLookTarget(Engine::Transform* target) { lookTarget = target; }

  // The rope's flight and pull.
  static constexpr float MaxRopeLength = 1000;  // the ray's cap for shots straight up or down
  static constexpr float ButtonsDelay = 0.5f;
  Engine::Vector3 targetDirection() const;
  float targetDistance() const;
  static float ForceScale(float distance) { return distance - 0.01f * distance * distance - 1; }
  bool RopeAnimationsFinished() const;
  static bool LayerInLayerMask(int layer, Engine::LayerMask mask) {
    return layer >= 0 && layer < 32 && (mask.value & (1u << layer)) != 0;
  }
  // The ray length that gives the horizontal reach along a direction, capped for vertical shots.
  float RopeRayLength(Engine::Vector3 direction) const;
  void HideShowButtons();
  void ActivateObjectWithDelay(Engine::GameObject* button, float delay);
  void ShootRope();
  // The shot along a world ray; ShootRope casts it from the camera through the crosshair.
  void ShootRopeAlong(const Engine::Ray& ray);
  void BeginRopeFlyStage();
  void BeginDragStage();
  void RopeFlyStart();
  void RopeFlying();
  void RopeFlyFinish();
  void RopeFlyCancel();
  void RopeFlyReshoot();
  void Drag();
  void Push(Engine::Rigidbody* r, float directionMultiplier, float upMultiplier, Engine::Vector3 offset);
  // The rope's contact while flying, the flight's contacts with buildings and the climb's wall.
  void OnCollisionEnter(const Engine::Collision& collision) override;
  void OnCollisionStay(const Engine::Collision& collision) override;
  void OnCollisionExit(const Engine::Collision& collision) override;
  void OnDestroy() override;

  void FixedUpdate() override;

 private:
  void SpendStamina(float amount);
  float CurrentStamina() const;
  void ComponentInitialize();
  void SetUpAnimator();
  void ComputeParameterIds();
  void UpdateMeleeParameters(Engine::Animator& animator, const Game::Character::AttackState* attack);
  // Gives back the knock-down protection the flight took, and no other holder's.
  void ReleaseFlightHolds(bool collision, bool explosion);
  // Whether the player swims; false for anyone else.
  bool PlayerSwims() const;
};
