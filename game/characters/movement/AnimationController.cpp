/*
 * Turns one step's input into a character's movement state, body velocity, capsule shape and
 * animator parameters. Initialization must run first, since it finds the components and hashes the
 * parameter names. Move then picks the state, works on a copy of the body's velocity in ground,
 * air, climb and rope steps, feeds the animator and writes the velocity back. The animator answers
 * through OnAnimatorMove, where the clip's root motion drives the body on the ground, in water, on
 * walls and over obstacles, and through OnAnimatorIK, which aims the head. FixedUpdate counts
 * physics steps for the fall-speed sample and spots landings. The steps share animState,
 * AnimOnGround and velocity, so their order matters.
 */
#include "game/characters/movement/AnimationController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "game/camera/CameraManager.h"
#include "game/characters/humans/Human.h"
#include "game/characters/movement/ClimbingSensors.h"
#include "game/characters/player/Player.h"
#include "game/characters/player/PlayerManager.h"
#include "game/characters/sensors/SurfaceSensor.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/weapons/TargetManager.h"
#include "game/weapons/WeaponController.h"
#include "game/weapons/effects/Explosion.h"

namespace Mathf = Engine::Mathf;
using Engine::Quaternion;
using Engine::Vector3;
using AnimState = Game::Character::CharacterController::AnimState;

namespace {
// The smallest positive float, so a magnitude below it is exactly zero: even the lightest stick
// input counts as movement.
constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();
}

AnimationController::AnimationController() = default;
AnimationController::~AnimationController() = default;

// ComponentInitialize fills the player when there is a Player on this object or above it. Without
// one the answer is false, and the swimming branches are skipped.
bool AnimationController::PlayerSwims() const {
  const Game::Character::Human* p = player.Get();
  return p && p->IsSwiming;
}

// ---- state queries --------------------------------------------------------------------------

bool AnimationController::CanShootInCurrentState() const {
  // Ranged fire needs aiming plus a settled body: flying, swimming or grounded, and neither on the
  // rope nor on a wall. isAiming also goes false during a recharge, see ApplyRootMotion.
  if (!ropeIsActive && animState != AnimState::WallClimb && (IsSuperFlying || PlayerSwims() || AnimOnGround) &&
      isAiming)
    return true;
  // A melee weapon in hand passes in whatever state the first test refused, wall climbing
  // included. No controller or no current weapon gives false.
  const Game::Weapons::WeaponController* wc = weaponController.Get();
  return wc && dynamic_cast<const Game::Weapons::MeleeWeapon*>(wc->CurrentWeapon()) != nullptr;
}

bool AnimationController::NeedSpeedCheckInCurrentState() const {
  return !IsSuperFlying && !useSuperheroLandings && !useRope && AnimOnGround && isGetinOutState;
}

// Rope travel and gliding switch contact checks off outright; super-flight does so just when
// RDCollInvulOnFly is set.
bool AnimationController::NeedCollisionCheckInCurrentState() const {
  if (ropeIsActive || _gliding) return false;
  return !(IsSuperFlying && RDCollInvulOnFly);
}

// ---- Move -----------------------------------------------------------------------------------

void AnimationController::Move(const Input& newInput) {
  // Nothing runs without an animator, not even the physics steps below, so the body then keeps
  // whatever velocity it has.
  if (!MainAnimator) return;
  input = newInput;
  if (isPlayer) ManageSuperFlying();
  // The state comes first because the input conversion, capsule, turning and velocity steps below
  // all branch on it. The later steps may still change it, for instance to Jump.
  UpdateAnimState();
  if (!IsSuperFlying) CheckForObstacles();
  lookPos = input.lookPos;
  Engine::Rigidbody* body = rbody.Get();
  // The steps below work on this copy, and the last line writes it back. A velocity set straight
  // on the body in between would be lost, so a step that wants to change the speed must change the
  // copy.
  velocity = body ? body->Velocity() : Vector3::Zero();
  ConvertMoveInput();
  TurnTowardsCameraForward();
  ScaleCapsule();
  ApplyExtraTurnRotation();
  AnimOnGroundCheck();
  SetFriction();
  const bool skipForFlight = isPlayer && IsSuperFlying;
  // There are three outcomes: airborne, grounded, or neither. A swimmer falls in the last group,
  // as do climbing and rope travel with the ground in reach; they keep the velocity that was read
  // from the body.
  if (!AnimOnGround && !PlayerSwims()) {
    if (!skipForFlight) HandleAirborneVelocities();
  } else if (ShouldStickToTheGround()) {
    if (!skipForFlight) HandleGroundedVelocities();
  }
  if (isPlayer) {
    if (EnableClimbWalls && !IsSuperFlying) WallClimbCheck();
    // The rope is served on foot when useRope is set and in flight when UseRopeWhileFlying is set,
    // but a sprinting flight suspends it.
    if ((useRope || (IsSuperFlying && UseRopeWhileFlying)) && !(animState == AnimState::Fly && input.sprint))
      HandleRopeStage();
  }
  UpdateAnimator();
  if (body) body->SetVelocity(velocity);
}

void AnimationController::UpdateAnimState() {
  // The default state follows the flight flag before the switch uses it, so ending a flight
  // returns to Move and starting one leads to Fly.
  if (defAnimState == AnimState::Fly && !IsSuperFlying) defAnimState = AnimState::Move;
  if (defAnimState == AnimState::Move && IsSuperFlying) defAnimState = AnimState::Fly;
  const bool aim = input.AttackState && input.AttackState->Aim;
  switch (animState) {
    case AnimState::Move:
    case AnimState::MoveAim:
    case AnimState::Crouch:
    case AnimState::Fly:
    case AnimState::FlyAim: {
      const bool flying = animState == AnimState::Fly || animState == AnimState::FlyAim;
      // Priority is death, then crouch, then aim, then the default. Crouch input is ignored in
      // flight, so a flier who holds it can still aim.
      if (input.die)
        animState = AnimState::Death;
      else if (!flying && input.crouch)
        animState = AnimState::Crouch;
      else if (aim)
        animState = flying ? AnimState::FlyAim : AnimState::MoveAim;
      else
        animState = defAnimState;
      break;
    }
    case AnimState::Death:
      // Death ends here only on a reset input; movement, aim and crouch do not bring the character
      // back.
      if (input.reset) animState = defAnimState;
      break;
    case AnimState::Jump:
      if (IsSuperFlying) animState = AnimState::Fly;
      break;
    // Vaulting, wall climbing and vehicle entry are left alone, because the steps that run them
    // decide when they end.
    default:
      break;
  }
}

void AnimationController::ConvertMoveInput() {
  // Scales the stored input itself, not a local copy, so the jump and air-control steps later in
  // Move also see the reduced values when not sprinting.
  if (!input.sprint) {
    input.camMove = input.camMove * moveToSprintMultiplier;
    input.inputMove = input.inputMove * moveToSprintMultiplier;
  }
  // Taking the camera-relative move into the character's own axes splits it into forward and
  // sideways parts. A move of (1, 0, 1) in local axes gives forward 1, strafe 1 and a turn of
  // atan2(1, 1), about 0.785 radians.
  const Vector3 local = transform()->InverseTransformDirection(input.camMove);
  const bool aim = input.AttackState && input.AttackState->Aim;
  if (aim || (IsSuperFlying && !input.sprint)) {
    // While aiming or hovering the character faces the look point, so the stick drives forward and
    // strafe directly and adds no turn.
    forwardAmount = input.inputMove.y;
    turnAmount = 0;
    strafeAmount = input.inputMove.x;
  } else {
    forwardAmount = local.z;
    turnAmount = std::atan2(local.x, local.z);
    strafeAmount = local.x;
  }
}

void AnimationController::TurnTowardsCameraForward() {
  // Applies just when there is next to no forward motion; a walking character already turns by its
  // move direction.
  if (std::abs(forwardAmount) >= 0.01f) return;
  const Vector3 toLook = transform()->InverseTransformDirection(lookPos - transform()->Position());
  const float angle = std::atan2(toLook.x, toLook.z) * Mathf::Rad2Deg;
  // The angle is in degrees and is scaled down to a small turn amount: 90 degrees off with an
  // autoTurnSpeed of 2 adds 0.18. Below the threshold angle the body stands still while the view
  // moves.
  if (std::abs(angle) > advancedSettings.autoTurnThresholdAngle)
    turnAmount += angle * advancedSettings.autoTurnSpeed * 0.001f;
}

void AnimationController::ScaleCapsule() {
  Engine::CapsuleCollider* c = capsule.Get();
  if (!c) return;
  float factor = 1;
  // AnimOnGroundCheck runs later in Move, so the crouch test sees the ground flag of the previous
  // step.
  if (animState == AnimState::Fly || animState == AnimState::FlyAim)
    factor = advancedSettings.FlyHeightFactor;
  else if (animState == AnimState::Crouch && AnimOnGround)
    factor = advancedSettings.crouchHeightFactor;
  const float dt = Engine::Time::DeltaTime();
  const float height = originalHeight * factor;
  // Height moves at 4 units a second and the centre at 2. The centre target is half the height
  // target, so both arrive together and the capsule's foot stays at the origin. For a height of 2
  // halved to 1, the height needs 0.25 s for 1 unit and the centre 0.25 s for 0.5.
  if (std::abs(c->Height() - height) > 0.01f) c->SetHeight(Mathf::MoveTowards(c->Height(), height, 4 * dt));
  const Vector3 centre = Vector3::Up() * (originalHeight * factor * 0.5f);
  if ((c->Center() - centre).SqrMagnitude() >= 1e-10f) c->SetCenter(Vector3::MoveTowards(c->Center(), centre, 2 * dt));
}

void AnimationController::ApplyExtraTurnRotation() {
  // Extra turning on top of the clip's. Aim states are left out because ApplyRootMotion turns
  // those towards the look point.
  if (animState != AnimState::Move && animState != AnimState::Crouch && animState != AnimState::Fly) return;
  // Blends the turn speed by forward motion: with 180 standing and 360 moving, a forward amount of
  // 0.5 gives 270. Moving backwards clamps to 0 and uses the standing speed.
  const float speed =
      advancedSettings.stationaryTurnSpeed +
      (advancedSettings.movingTurnSpeed - advancedSettings.stationaryTurnSpeed) * Mathf::Clamp01(forwardAmount);
  transform()->Rotate(Vector3::Up(), turnAmount * speed * Engine::Time::DeltaTime(), Engine::Space::World);
}

void AnimationController::AnimOnGroundCheck() {
  // A vault moves the body itself, so the ground flag, gravity and fall sample stay as they were
  // until it ends.
  if (animState == AnimState::Obstacle) return;
  Engine::Rigidbody* body = rbody.Get();
  const bool swims = PlayerSwims();
  // Water holds the body up, so gravity goes off and the state is forced to Move whatever it was.
  // An active rope takes precedence over the water.
  if (swims && !ropeIsActive) {
    if (body) body->SetUseGravity(false);
    animState = AnimState::Move;
  }
  const bool wasOnGround = AnimOnGround;
  bool consultSensor = false;
  // A body rising at half the jump power or more skips the sensor, which would still report ground
  // just after take-off and cancel the jump. With a jumpPower of 12, the sensor is ignored until
  // the rise drops below 6.
  if (velocity.y < jumpPower * 0.5f) {
    AnimOnGround = false;
    if (!IsSuperFlying && !swims && body) body->SetUseGravity(true);
    consultSensor = true;
  } else if (IsSuperFlying) {
    AnimOnGround = false;
    consultSensor = true;
  }
  if (consultSensor) {
    Game::Character::SurfaceSensor* sensor = SurfaceSensor.Get();
    // Without a sensor the character counts as airborne.
    AnimOnGround = sensor && sensor->AboveGround();
    if (AnimOnGround) {
      if (ShouldStickToTheGround() && !IsSuperFlying) {
        if (velocity.y <= 0 && body && sensor) {
          const Vector3 here = transform()->Position();
          // With something solid within 0.7 ahead the snap to the ground is skipped, so the body
          // is not pulled along into a wall or step.
          if (!Engine::Physics::Raycast(here, transform()->Forward(), 0.7f, advancedSettings.GroundLayerMask)) {
            // The snap speed follows the forward speed, with a floor of 0.1 so that a standing
            // body still settles. More than 0.2 off the ground height it is at least
            // groundStickyEffect. Speed 5 with an effect of 5 and a step of 0.02 s moves at most
            // 0.5 units.
            float speed = std::max(Vector3::Dot(velocity, body->Rotation() * Vector3::Forward()), 0.1f);
            if (std::abs(sensor->groundHeight - body->Position().y) > 0.2f)
              speed = std::max(speed, advancedSettings.groundStickyEffect);
            const Vector3 ground{here.x, sensor->groundHeight, here.z};
            body->SetPosition(Vector3::MoveTowards(
                body->Position(), ground, speed * Engine::Time::DeltaTime() * advancedSettings.groundStickyEffect));
            // Keeps just the heading, so pitch and roll left over from a fall or flight are
            // removed on the ground.
            const Quaternion yaw = Quaternion::Euler(0, transform()->EulerAngles().y, 0);
            body->SetRotation(yaw);
            if (isPlayer) transform()->SetRotation(yaw);
          }
        }
        SetGliding(false);
        // The snap above holds the height, so gravity is switched off while grounded; the airborne
        // branch above switches it on again before each sensor query.
        if (body) body->SetUseGravity(false);
      }
      // Landing ends a jump. The ground snap above refused this step because the state was still
      // Jump, so it starts with the next one.
      if (animState == AnimState::Jump) animState = defAnimState;
    }
  }
  if (!AnimOnGround) {
    // Refreshed throughout the time in the air, so it ends up as the moment of landing, from which
    // CanJump measures its delay.
    lastAirTime = Engine::Time::GameTime();
  } else if (!wasOnGround && !IsSuperFlying && OnFallImpactCallback) {
    // The callback gets the earlier sample, since the current velocity may already have been
    // braked by the contact. The sample is refreshed below, after this call, for the same reason.
    // With a callback set, the landing also stops horizontal motion.
    OnFallImpactCallback(prevFallVelocity);
    velocity.x = 0;
    velocity.z = 0;
  }
  // FixedUpdate does the counting, so the fall velocity is sampled once at least five physics
  // steps have passed, however often Move runs. It is kept in the character's local axes.
  if (FUCounts >= 5) {
    prevFallVelocity = transform()->InverseTransformDirection(velocity);
    FUCounts = 0;
  }
}

void AnimationController::SetFriction() {
  Engine::Collider* c = coll.Get();
  // High friction holds a standing character in place. With any input, in the air or in flight, it
  // is zero, so the body slides along walls instead of catching on them.
  if (AnimOnGround && !IsSuperFlying && input.camMove.Magnitude() < kEpsilon) {
    if (c) c->SetSharedMaterial(advancedSettings.highFrictionMaterial);
    return;
  }
  if (c) c->SetSharedMaterial(advancedSettings.zeroFrictionMaterial);
  if (Engine::Rigidbody* body = rbody.Get())
    body->SetConstraints(Engine::RigidbodyConstraints::FreezeRotationX | Engine::RigidbodyConstraints::FreezeRotationZ);
}

// The states listed here have their own vertical motion, which zeroing velocity.y or snapping to
// the ground height would cancel.
bool AnimationController::ShouldStickToTheGround() const {
  return animState != AnimState::Jump && animState != AnimState::WallClimb && animState != AnimState::Fly &&
         animState != AnimState::FlyAim && !ropeIsActive && !PlayerSwims();
}

void AnimationController::HandleGroundedVelocities() {
  // The ground snap sets the height, so vertical speed is dropped. The jump below must come after
  // this, or its upward speed would be erased.
  velocity.y = 0;
  if (input.camMove.Magnitude() < kEpsilon) {
    velocity.x = 0;
    velocity.z = 0;
  }
  if (input.jump && CanJump()) {
    JumpEvent.Invoke();
    // Cleared at once so that UpdateAnimator, later in the same Move, already shows the jump.
    AnimOnGround = false;
    animState = AnimState::Jump;
    velocity = {input.camMove.x * airSpeed, jumpPower, input.camMove.z * airSpeed};
  }
  if (Engine::GameObject* model = CharacterModel.Get()) model->transform()->SetLocalEulerAngles(Vector3::Zero());
}

bool AnimationController::CanJump() {
  Engine::Animator* animator = MainAnimator.Get();
  // The base layer must be playing its Grounded state, which keeps a new jump from cutting into a
  // landing or another full-body clip.
  if (!animator || !animator->GetCurrentAnimatorStateInfo(BaseLayer).IsName("Grounded")) return false;
  if (!(Engine::Time::GameTime() > lastAirTime + advancedSettings.jumpRepeatDelayTime)) return false;
  if (Engine::CapsuleCollider* c = capsule.Get()) {
    const Vector3 up = transform()->Up();
    // The ray starts 0.2 below the top of the bounds and is 0.7 long, so an upright character
    // needs about 0.5 of free space overhead.
    const Vector3 origin = c->bounds().Max() - up * 0.2f;
    if (Engine::Physics::Raycast(origin, up, 0.7f, advancedSettings.GroundLayerMask)) return false;
  }
  return animState == AnimState::Move || animState == AnimState::Jump || animState == AnimState::WallClimb ||
         animState == AnimState::GetInOutVehicle;
}

void AnimationController::HandleAirborneVelocities() {
  Engine::Rigidbody* body = rbody.Get();
  const bool gravity = !ropeIsActive && animState != AnimState::WallClimb;
  if (body) body->SetUseGravity(gravity);
  if (useGravityMults) {
    // With gravity multipliers in use there is no air control: the horizontal speed of the
    // take-off is kept. Otherwise the speed drifts towards the input at a rate set by airControl.
    gravityMultiplier = animState == AnimState::Move ? fallGravityMultiplier : jumpGravityMultiplier;
  } else {
    const float t = Mathf::Clamp01(Engine::Time::DeltaTime() * airControl);
    velocity.x = Mathf::Lerp(velocity.x, input.camMove.x * airSpeed, t);
    velocity.z = Mathf::Lerp(velocity.z, input.camMove.z * airSpeed, t);
  }
  if (gravity && body) {
    const Game::Character::Human* p = player.Get();
    Engine::Rigidbody* main = p ? const_cast<Game::Character::Human*>(p)->MainRigidbody() : body;
    const float mass = main ? main->Mass() : body->Mass();
    const Vector3 g = Engine::Physics::Gravity();
    // Normal gravity already acts on the body, so just the difference is added. A multiplier of 2
    // adds one more g and a multiplier of 1 adds nothing; scaling by mass makes the result the
    // same for light and heavy bodies.
    body->AddForce((g * gravityMultiplier - g) * mass);
  }
  if (!isPlayer) return;
  if (body) velocity += body->Rotation() * Vector3::Forward() * 0.1f;
  // Read from the body and not from the copy, which already holds this step's changes.
  const float vertical = body ? body->Velocity().y : velocity.y;
  // Once the drop is fast enough the jump becomes a plain fall in Move, which also selects
  // fallGravityMultiplier from the next step on.
  if (vertical < -jumpToFallSpeed && animState == AnimState::Jump) animState = AnimState::Move;
  SetGliding(vertical < -fallToGlideSpeed && EnoughHeightForGlide());
  if (velocity.y < -MaxFallSpeed) velocity.y = -MaxFallSpeed;
}

// Puts the character into a crouch when a ceiling would block the full standing height.
void AnimationController::PreventStandingInLowHeadroom() {
  if (animState == AnimState::Crouch) return;
  Engine::CapsuleCollider* c = capsule.Get();
  Engine::Rigidbody* body = rbody.Get();
  if (!c || !body) return;
  // Half the capsule's radius, so walls beside the character do not count as a ceiling. With a
  // height of 2 and a radius of 0.5, the sphere's centre travels from 0.25 up to 2.
  const float r = c->Radius() * 0.5f;
  Engine::RaycastHit hit;
  if (Engine::Physics::SphereCast(body->Position() + Vector3::Up() * r, r, Vector3::Up(), hit, originalHeight - r))
    animState = AnimState::Crouch;
}

// ---- fixed-step counter ---------------------------------------------------------------------

void AnimationController::FixedUpdate() {
  FUCounts += 1;
  if (UseSuperFly) AutoResetButtonsState(FlyInputs, FlyInputsCDstart, FlyInputsCD);
  // Acts on the change from air to ground between two fixed steps, once per landing. The previous
  // flag must be stored after the test.
  if (AnimOnGround && !previousIsAnimOnGround)
    if (auto* p = dynamic_cast<Game::Character::Player*>(player.Get())) p->ResetRotation();
  previousIsAnimOnGround = AnimOnGround;
}

// ---- set-up ---------------------------------------------------------------------------------

void AnimationController::ComponentInitialize() {
  // The order matters: the capsule is cast from the collider found here, and the later calls rely
  // on both. Components assigned beforehand as sensor or animator are kept.
  rbody = GetComponent<Engine::Rigidbody>();
  if (Engine::Rigidbody* body = rbody.Get()) defaultDrag = body->Drag();
  coll = GetComponent<Engine::Collider>();
  weaponController = GetComponent<Game::Weapons::WeaponController>();
  if (auto* p = GetComponentInParent<Game::Character::Player>()) {
    player = p;
    isPlayer = true;
  }
  if (!SurfaceSensor) SurfaceSensor = GetComponentInChildren<Game::Character::SurfaceSensor>(true);
  if (!MainAnimator) MainAnimator = GetComponentInChildren<Engine::Animator>(true);
  capsule = dynamic_cast<Engine::CapsuleCollider*>(coll.Get());
  if (Engine::CapsuleCollider* c = capsule.Get()) {
    originalHeight = c->Height();
    // Half the height above the origin puts the capsule's foot at the character's position, which
    // ScaleCapsule preserves.
    c->SetCenter(Vector3::Up() * (originalHeight * 0.5f));
  } else {
    Engine::Log::Error("{0} collider cannot be cast to CapsuleCollider", "");
  }
  ComputeParameterIds();
  climbingSensors = GetComponentInChildren<Game::Character::CharacterController::ClimbingSensors>(true);
  // The vault clips call these by name.
  auto& hooks = Engine::AnimationEventHandlers::On(gameObject());
  // The handlers capture this object by raw pointer, so OnDestroy has to take each one off again.
  hooks.Register("ClimbStart", [this](const Engine::AnimationEvent&) { ClimbStart(); });
  hooks.Register("ClimbEnd", [this](const Engine::AnimationEvent&) { ClimbEnd(); });
  hooks.Register("Smash", [this](const Engine::AnimationEvent&) { Smash(); });
  hooks.Register("StartTweak", [this](const Engine::AnimationEvent&) { StartTweak(); });
}

// A hook left registered would call into a destroyed controller when the next clip event fires.
// Each name registered in ComponentInitialize must be removed here.
void AnimationController::OnDestroy() {
  if (auto* hooks = GetComponent<Engine::AnimationEventHandlers>()) {
    hooks->Unregister("ClimbStart");
    hooks->Unregister("ClimbEnd");
    hooks->Unregister("Smash");
    hooks->Unregister("StartTweak");
  }
}

void AnimationController::SetUpAnimator() {
  // Replaces the animator that ComponentInitialize may have found in a child: the one on this
  // object is the one driven from now on.
  MainAnimator = GetComponent<Engine::Animator>();
  Engine::Animator* main = MainAnimator.Get();
  for (Engine::Animator* child : GetComponentsInChildren<Engine::Animator>(true)) {
    // The first child animator with an avatar hands it to the main one and is then removed, so
    // that two animators do not drive the same bones. Children without an avatar are passed over.
    if (child == main || !child->avatar()) continue;
    if (main) main->SetAvatar(child->avatar());
    Engine::Destroy(child);
    break;
  }
  UpdatePlayerStats();
}

void AnimationController::Initialization() {
  ComponentInitialize();
  SetUpAnimator();
  if (Game::Character::CameraManager* cameras = Game::Character::CameraManager::Instance())
    if (Engine::Camera* cam = cameras->ViewCamera.Get()) cameraTransform = cam->transform();
  SimpleObjectsLH = Engine::Layers::NameToLayer("SimpleStaticObject");
  ComplexObjectsLH = Engine::Layers::NameToLayer("ComplexStaticObject");
  SmallDynamicLH = Engine::Layers::NameToLayer("SmallDynamic");
}

// Hashes the names once, so that UpdateAnimator does not hash strings on each call. The names must
// match the parameters in the animator's controller exactly.
void AnimationController::ComputeParameterIds() {
  using Engine::Animator;
  ForwardHash = Animator::StringToHash("Forward");
  TurnHash = Animator::StringToHash("Turn");
  CrouchHash = Animator::StringToHash("Crouch");
  OnGroundHash = Animator::StringToHash("OnGround");
  JumpHash = Animator::StringToHash("Jump");
  JumpLegHash = Animator::StringToHash("JumpLeg");
  StrafeHash = Animator::StringToHash("Strafe");
  StrafeDirHash = Animator::StringToHash("StrafeDir");
  SprintHash = Animator::StringToHash("Sprint");
  ResetHash = Animator::StringToHash("Reset");
  DieHash = Animator::StringToHash("Die");
  ClimbLowHash = Animator::StringToHash("ClimbLow");
  ClimbMediumHash = Animator::StringToHash("ClimbMedium");
  DoMeleeHash = Animator::StringToHash("DoMelee");
  MeleeHash = Animator::StringToHash("Melee");
  MeleeWeaponTypeHash = Animator::StringToHash("MeleeWeaponType");
  MeleeWeaponAttackSpeedHash = Animator::StringToHash("MeleeWeaponAttackSpeed");
  RangedWeaponTypeHash = Animator::StringToHash("RangedWeaponType");
  RangedWeaponShootHash = Animator::StringToHash("RangedWeaponShoot");
  RangedWeaponRechargeHash = Animator::StringToHash("RangedWeaponRecharge");
  GetInVehicleHash = Animator::StringToHash("GetIn");
  GetInVehicleHash1 = Animator::StringToHash("GetIn1");
  GetOutVehicleHash = Animator::StringToHash("GetOut");
  GetOutVehicleHash1 = Animator::StringToHash("GetOut1");
  JumpOutVehicleHash = Animator::StringToHash("JumpOut");
  ForceGetVehicleHash = Animator::StringToHash("ForceGet");
  IsMovingHash = Animator::StringToHash("IsMoving");
  StartInCarHash = Animator::StringToHash("StartInCar");
  DeadInCarHash = Animator::StringToHash("DeadInCar");
  VehicleTypeHash = Animator::StringToHash("VehicleType");
  CharacterLeftFromVehicleHash = Animator::StringToHash("CharacterLeftFromVehicle");
  NearWallHash = Animator::StringToHash("NearWall");
  IsOnWaterHash = Animator::StringToHash("IsOnWater");
  ShootRopeFlyHash = Animator::StringToHash("ShootRopeFly");
  ShootRopeDragHash = Animator::StringToHash("ShootRopeDrag");
  RopeFailHash = Animator::StringToHash("RopeFail");
  UseSuperheroLandingsHash = Animator::StringToHash("UseSuperheroLandings");
  FlyingHash = Animator::StringToHash("Flying");
  GlidingHash = Animator::StringToHash("Gliding");
  IsFlyingHash = Animator::StringToHash("IsFlying");
  GroundedSpeedMultiplierHash = Animator::StringToHash("GroundedSpeedMultiplier");
}

// Puts the controller back to a standing start, then runs one Move so that the animator and body
// receive the cleared state.
void AnimationController::Reset() {
  if (Engine::Animator* animator = MainAnimator.Get()) animator->speed = 0;
  // Assigned directly, so this also leaves Death without a reset input.
  animState = defAnimState;
  // Before the first Move there is no attack state to clear.
  if (input.AttackState) input.AttackState->Aim = false;
  input.die = input.shootRope = input.crouch = input.jump = false;
  AnimOnGround = true;
  SetHasWall(false);
  strafeAmount = forwardAmount = turnAmount = 0;
  velocity = Vector3::Zero();
  prevFallVelocity = Vector3::Zero();
  // The sensor has to agree with AnimOnGround, because the Move below asks it again and would
  // otherwise put the character back in the air.
  if (Game::Character::SurfaceSensor* sensor = SurfaceSensor.Get()) sensor->SetAboveGround(true);
  // Without the stop procedure, but the flight's holds and drag go back: a restart after a ragdoll
  // or a resurrection takes them again.
  ReleaseFlightHolds(true, true);
  // The drag is restored while the flight flag is still set; clearing the flag first would skip
  // it.
  if (IsSuperFlying) ResetDrag();
  IsSuperFlying = false;
  Move(input);
}

// ---- the animator ---------------------------------------------------------------------------

void AnimationController::UpdateAnimator() {
  Engine::Animator* animator = MainAnimator.Get();
  if (!animator || !animator->isInitialized()) return;
  const float dt = Engine::Time::DeltaTime();
  const bool swims = PlayerSwims();
  const Game::Character::AttackState* attack = input.AttackState;
  animator->SetBool(FlyingHash, ropeState == RopeShootState::FlyStarting || ropeState == RopeShootState::Flying);
  // In a jump or fall the physics velocity moves the body, so root motion is applied just on the
  // ground, in flight and in water.
  animator->applyRootMotion = AnimOnGround || IsSuperFlying || swims;
  animator->SetBool(NearWallHash, hasWall());
  animator->SetBool(GlidingHash, _gliding);
  animator->SetBool(UseSuperheroLandingsHash, useSuperheroLandings);
  animator->SetBool(StrafeHash, attack && attack->Aim);
  animator->SetFloat(StrafeDirHash, strafeAmount);
  animator->SetFloat(ForwardHash, forwardAmount);
  animator->SetBool(IsOnWaterHash, swims);
  animator->SetBool(SprintHash, input.sprint);
  animator->SetBool(IsFlyingHash, IsSuperFlying);
  if (const Game::Character::Human* p = player.Get(); p && p->IsTransformer) {
    if (p->IsDrowning) {
      // Overrides the water flag set a few lines above, so this block must stay after it: a
      // drowning transformer walks under water at its own speed instead of swimming.
      animator->SetBool(IsOnWaterHash, false);
      animator->SetFloat(GroundedSpeedMultiplierHash, advancedSettings.UnderWaterSpeedMult);
    } else {
      animator->SetFloat(GroundedSpeedMultiplierHash, advancedSettings.DefaultSpeedMult);
    }
  }
  animator->SetBool(IsMovingHash, strafeAmount != 0 || forwardAmount < -0.1f || forwardAmount > 0.1f);
  // While aiming, the turn and crouch parameters keep their last values.
  if (!isAiming) {
    animator->SetFloat(TurnHash, turnAmount * static_cast<float>(turnAnimMult), 0.1f, dt);
    animator->SetBool(CrouchHash, animState == AnimState::Crouch);
  }
  if (input.reset) {
    animator->SetTrigger(ResetHash);
    // Setting one trigger clears its opposite, so an unused Die or Reset cannot fire later and
    // undo the new state.
    animator->ResetTrigger(DieHash);
  }
  if (input.die) {
    animator->SetTrigger(DieHash);
    animator->ResetTrigger(ResetHash);
  }
  animator->SetBool(OnGroundHash, AnimOnGround);
  if (!AnimOnGround && !swims) animator->SetFloat(JumpHash, velocity.y);
  // One-shot: the trigger is sent a single time for each request, and climbTriggerHash says which
  // climb it is.
  if (climbTrigger) {
    animator->SetTrigger(climbTriggerHash);
    climbTrigger = false;
  }
  // Which leg leads a jump: the run cycle's phase, shifted so the switch falls on the foot plant.
  const float cycle =
      RunCycle(animator->GetCurrentAnimatorStateInfo(BaseLayer).normalizedTime, advancedSettings.runCycleLegOffset);
  // The sign picks the leading leg. With a forward amount of 0.8, a cycle of 0.25 gives 0.8 and a
  // cycle of 0.75 gives -0.8.
  if (AnimOnGround) animator->SetFloat(JumpLegHash, cycle < 0.5f ? forwardAmount : -forwardAmount);
  if (animSpeedMultiplier >= 1 && input.camMove.SqrMagnitude() > 0)
    animator->speed = AnimOnGround && !IsSuperFlying ? animSpeedMultiplier : 1;
  // Both are defaults that UpdateMeleeParameters may reverse for a ground smash, so they must be
  // set before that call.
  useIKLook = true;
  animator->SetBool("DoSmash", false);
  UpdateMeleeParameters(*animator, attack);
  using Game::Character::CharacterController::RangedAttackState;
  const RangedAttackState ranged = attack ? attack->RangedAttackState : RangedAttackState::None;
  animator->SetBool(RangedWeaponShootHash, ranged == RangedAttackState::Shoot);
  animator->SetInteger(RangedWeaponTypeHash, attack ? static_cast<int>(attack->RangedWeaponType) : -1);
  animator->SetBool(RangedWeaponRechargeHash, ranged == RangedAttackState::Recharge);
}

void AnimationController::UpdateMeleeParameters(Engine::Animator& animator,
                                                const Game::Character::AttackState* attack) {
  using Game::Character::CharacterController::MeleeAttackState;
  using Game::Character::CharacterController::TargetManager;
  TargetManager* targets = TargetManager::Instance();
  const MeleeAttackState melee = attack ? attack->MeleeAttackState : MeleeAttackState::None;
  if (melee == MeleeAttackState::None) {
    // The first update after an attack just clears the melee flag; the crosshair comes back on the
    // one after it.
    if (meleePerformed) {
      animator.SetBool(DoMeleeHash, false);
      Engine::Log::Info("Melee done");
      meleePerformed = false;
    } else if (targets) {
      targets->HideCrosshair = false;
    }
    return;
  }
  // The smash needs a prefab and an empty space in front; otherwise the normal melee move plays.
  // Past the early return the attack pointer is set, since a null one counts as None.
  if (SmashPrefab && !HasRobotInFront()) {
    // Nobody to hit in front: the attack goes into the ground, and the head follows the clip.
    useIKLook = false;
    animator.SetBool(DoMeleeHash, false);
    animator.SetBool("DoSmash", true);
  } else {
    meleePerformed = true;
    animator.SetBool(DoMeleeHash, true);
    animator.SetFloat(MeleeWeaponAttackSpeedHash, meleeWeaponAttackSpeedMultipler);
    animator.SetInteger(MeleeHash, static_cast<int>(melee));
    animator.SetInteger(MeleeWeaponTypeHash, static_cast<int>(attack->MeleeWeaponType));
  }
  if (targets) targets->HideCrosshair = true;
}

bool AnimationController::HasRobotInFront() const {
  const Game::Character::Human* p = player.Get();
  // The ray height is the length of the shoot offset, not just its vertical part: an offset of (0,
  // 1.2, 0.5) gives 1.3.
  const float height = p ? p->NPCShootVectorOffset().Magnitude() : 0;
  const Game::Character::CharacterController::TargetManager* targets =
      Game::Character::CharacterController::TargetManager::Instance();
  const Engine::LayerMask mask = targets ? targets->ShootingLayerMask : Engine::Physics::DefaultRaycastLayers;
  const Engine::Transform* t = transform();
  Engine::RaycastHit hit;
  if (!Engine::Physics::Raycast(t->Position() + Vector3::Up() * height, t->Forward().Normalized(), hit, 4.0f, mask))
    return false;
  const Engine::Collider* c = hit.collider;
  // Just the first collider within 4 units is judged, so a wall in between hides whoever stands
  // behind it.
  return c && (c->CompareTag("Player") || c->CompareTag("Robot"));
}

// Called by the smash clip at its moment of impact. The offset is applied along the character's
// own axes, so the blast turns with it, and the blast object comes from the pool.
void AnimationController::Smash() {
  Engine::GameObject* prefab = SmashPrefab.Get();
  if (!prefab) return;
  const Engine::Transform* t = transform();
  const Vector3 at =
      t->Position() + t->Right() * SmashOffset.x + t->Up() * SmashOffset.y + t->Forward() * SmashOffset.z;
  Engine::GameObject* blast =
      Game::GlobalComponent::PoolManager::Instance().GetFromPool(prefab, at, Engine::Quaternion::Identity());
  if (!blast) return;
  if (auto* explosion = blast->GetComponent<Game::Effects::Explosion>()) explosion->Init(player.Get(), {gameObject()});
}

void AnimationController::OnAnimatorMove() {
  Engine::Animator* animator = MainAnimator.Get();
  if (!animator) return;
  ApplyRootMotion(animator->deltaPosition(), animator->rootRotation(), Engine::Time::DeltaTime());
}

void AnimationController::ApplyRootMotion(Vector3 deltaPosition, Quaternion rootRotation, float stepTime) {
  // While getting in or out of a vehicle, root motion, turning and the aiming flag are all left
  // untouched.
  if (isGetinOutState) return;
  const Vector3 lookDelta = transform()->InverseTransformDirection(lookPos - transform()->Position());
  Engine::Rigidbody* body = rbody.Get();
  if (animState == AnimState::WallClimb && body && stepTime > 0) {
    // The clip climbs up and sideways; the constant forward part keeps the body on the wall, and at
    // a corner it stops pressing.
    Engine::Transform* frame = body->transform();
    // Dividing the clip's displacement by the step time gives a velocity, which is why these
    // branches require a step time above zero.
    Vector3 local = frame->InverseTransformDirection(deltaPosition / stepTime);
    local.z = reverseTurn ? 0 : ClimbingForwardSpeed;
    body->SetVelocity(frame->TransformDirection(local));
  } else if (animState == AnimState::Obstacle && startClimbEvent && stepTime > 0) {
    const Vector3 to = obstacle.WallPoint + Vector3::Up() * 0.1f;
    const Vector3 at =
        Vector3::SmoothDamp(transform()->Position(), to, obstacleVelocity, stepTime * climbVelocity, stepTime);
    transform()->SetPosition(at);
    if (body) body->SetPosition(at);
  } else if (animState == AnimState::MoveAim) {
    float yaw = std::atan2(lookDelta.x, lookDelta.z) * Mathf::Rad2Deg;
    if (input.smoothAimRotation) {
      const Game::Character::CharacterController::TargetManager* targets =
          Game::Character::CharacterController::TargetManager::Instance();
      const float k = targets && targets->AutoAimTarget ? 15.0f : 10.0f;
      // Turns part of the way each step: 30 degrees off at a step of 0.02 s turns 6 degrees, or 9
      // with an auto-aim target.
      yaw *= k * stepTime;
    }
    transform()->Rotate(Vector3::Up(), yaw, Engine::Space::World);
    if (body) body->SetRotation(transform()->Rotation());
    // The clip's own turn comes on top of the aim turn, not instead of it.
    rootRotation = Quaternion::AngleAxis(yaw, Vector3::Up()) * rootRotation;
  }
  if (IsSuperFlying) {
    SuperFlyMovement(lookDelta);
  } else if (body) {
    body->SetRotation(rootRotation);
    // The vertical part is zero because the ground or water holds the height. A clip that moves
    // 0.1 in 0.02 s gives a speed of 5 before the multiplier; in the air the velocity from Move
    // stands.
    if ((AnimOnGround || PlayerSwims()) && stepTime > 0)
      body->SetVelocity(
          {deltaPosition.x * moveSpeedMultiplier / stepTime, 0, deltaPosition.z * moveSpeedMultiplier / stepTime});
  }
  const bool aimState = animState == AnimState::MoveAim || animState == AnimState::FlyAim;
  // Recharging suspends aiming without leaving the aim state, so CanShootInCurrentState refuses
  // ranged fire until the reload is over.
  isAiming = aimState && !(input.AttackState && input.AttackState->RangedAttackState ==
                                                    Game::Character::CharacterController::RangedAttackState::Recharge);
}

void AnimationController::OnAnimatorIK(int) {
  Engine::Animator* animator = MainAnimator.Get();
  const Game::Character::AttackState* attack = input.AttackState;
  // useIKLook is false during a ground smash, which leaves the head to the clip.
  if (!animator || !useIKLook || !attack) return;
  const LookAtWeights* weights = &advancedSettings.IdlelookAtWeights;
  Engine::Vector2 offset;
  if (attack->Aim || attack->CanAttack) {
    weights = IsSuperFlying ? &advancedSettings.FlyAimlookAtWeights : &advancedSettings.AimlookAtWeights;
    if (const Game::Character::PlayerManager* players = Game::Character::PlayerManager::Instance())
      if (const Game::Weapons::WeaponController* wc = players->DefaultWeaponController())
        if (const Game::Weapons::Weapon* weapon = wc->CurrentWeapon()) offset = weapon->AimOffset;
  }
  animator->SetLookAtWeight(weights->weight, weights->bodyWeight, weights->headWeight, weights->eyesWeight,
                            weights->clampWeight);
  // A look target overrides the input's look point, and ApplyRootMotion then turns towards it too,
  // until the next Move stores the input's point again.
  if (const Engine::Transform* target = lookTarget.Get()) lookPos = target->Position();
  // The offset is a fraction of the look distance, so the aim point keeps its angle near and far.
  const Engine::Transform* t = transform();
  const float d = Vector3::Distance(t->Position(), lookPos);
  // With an offset of 0.1 the point shifts 1 unit at a distance of 10 and 2 units at 20, which is
  // the same angle.
  animator->SetLookAtPosition(lookPos + t->Right() * (offset.x * d) + Vector3::Up() * (offset.y * d));
  const Engine::Transform* head = animator->GetBoneTransform(Engine::HumanBone::Head);
  Engine::Debug::DrawLine(head ? head->Position() : t->Position(), lookPos, Engine::Color::Blue());
}
