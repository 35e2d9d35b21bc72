// The rope stage of the movement controller: the shot, the flight along the rope to a wall and the
// pull of a hit object toward the player.
#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/camera/CameraManager.h"
#include "game/characters/humans/Human.h"
#include "game/characters/movement/AnimationController.h"
#include "game/characters/player/Player.h"
#include "game/characters/rope/Rope.h"
#include "game/vehicles/standins/PointSoundManager.h"
#include "game/weapons/TargetManager.h"
#include "game/weapons/WeaponController.h"

using AnimState = Game::Character::CharacterController::AnimState;
using Engine::Vector3;

namespace {
void PlayRopeSound(Vector3 at) {
  // Without a sound service the shot is silent.
  if (auto* sounds = Game::GlobalComponent::PointSoundManager::Instance())
    sounds->PlaySoundAtPoint(at, Game::GlobalComponent::TypeOfSound::RopeShoot);
}
}  // namespace

Vector3 AnimationController::targetDirection() const {
  const Engine::Rigidbody* body = rbody.Get();
  const Vector3 from = body ? body->Position() : transform()->Position();
  const Vector3 d = target.point - from;
  // On top of the target the direction is zero, so forces scaled by it vanish instead of becoming
  // undefined.
  return d.Magnitude() > 1e-5f ? d.Normalized() : Vector3::Zero();
}

float AnimationController::targetDistance() const {
  const Engine::Rigidbody* body = rbody.Get();
  const Vector3 from = body ? body->Position() : transform()->Position();
  return Vector3::Distance(from, target.point);
}

bool AnimationController::RopeAnimationsFinished() const {
  const Engine::Animator* animator = MainAnimator.Get();
  // Without an animator there is nothing to wait for, so shots are not held up.
  if (!animator) return true;
  const auto info = animator->GetCurrentAnimatorStateInfo(BaseLayer);
  return !info.IsName("RopeDrag") && !info.IsName("Fail");
}

float AnimationController::RopeRayLength(Vector3 direction) const {
  // Straight up or down the cosine is 0, and a dot a hair past 1 has no arcsine: clamp both.
  const float dot = std::clamp(Vector3::Dot(Vector3::Up(), direction.Normalized()), -1.0f, 1.0f);
  // The cosine is the horizontal share of the ray, so dividing by it limits the reach over the
  // ground. With a horizontal limit of 30 and MaxRopeLength 50, a ray 45 degrees up gets 42.4, and
  // one at 60 degrees would get 60 and is cut to 50.
  const float cosine = std::cos(std::asin(dot));
  // Rounding can push the cosine of a vertical ray slightly below zero, and the division would
  // then give a negative length.
  if (!(cosine > 0)) return MaxRopeLength;
  return std::min(maxRopeXZDistance / cosine, MaxRopeLength);
}

void AnimationController::SpendStamina(float amount) {
  if (auto* p = dynamic_cast<Game::Character::Player*>(player.Get())) p->stats.stamina.SetAmount(-amount);
}

float AnimationController::CurrentStamina() const {
  if (const auto* p = dynamic_cast<const Game::Character::Player*>(player.Get())) return p->stats.stamina.Current;
  // A character that is not a Player counts as having no stamina, so any positive StaminaCost
  // keeps its rope buttons hidden.
  return 0;
}

void AnimationController::HandleRopeStage() {
  if (!_gliding)
    if (Engine::GameObject* model = CharacterModel.Get())
      model->transform()->SetLocalRotation(Engine::Quaternion::Identity());
  // RopeFlyStart can end the rope at a wall while the state is still FlyStarting. This reset lets
  // the next shot begin from Default.
  if (!ropeIsActive) ropeState = RopeShootState::Default;
  if (flyCameraEnabled && (AnimOnGround || animState == AnimState::WallClimb)) {
    if (auto* cameras = Game::Character::CameraManager::Instance()) {
      cameras->ResetCameraMode();
      if (hasWall())
        if (auto* mode = cameras->GetCurrentCameraMode()) mode->SetCameraConfigMode("WallClimb");
    }
    flyCameraEnabled = false;
  }
  // Comes before the early return below, so the buttons are kept up to date while the rope is idle
  // too.
  HideShowButtons();
  const float now = Engine::Time::GameTime();
  const bool wanted = input.shootRope && now - cooldownStartTime > cooldownTime;
  if (wanted) {
    if (!ropeIsActive) {
      // Leaving the wall comes first, because the Default case cancels the rope while the state is
      // still WallClimb.
      if (animState == AnimState::WallClimb) JumpOffTheWall();
      ropeIsActive = true;
    }
  } else if (!ropeIsActive) {
    // Only an idle rope stops here; once shot, it runs through its stages even after the button is
    // released.
    return;
  }
  switch (ropeState) {
    case RopeShootState::FlyStarting:
      RopeFlyStart();
      break;
    case RopeShootState::DragStarting:
      Drag();
      break;
    case RopeShootState::Flying:
      RopeFlying();
      break;
    case RopeShootState::Default:
      if (animState == AnimState::WallClimb) RopeFlyCancel();
      if (input.shootRope) ShootRope();
      break;
  }
}

void AnimationController::HideShowButtons() {
  if (Engine::GameObject* sprint = SprintButton.Get())
    sprint->SetActive(!(ropeIsActive || animState == AnimState::WallClimb));
  // Showing is delayed but hiding is immediate, and hiding clears the timer so the delay starts
  // afresh.
  if (CurrentStamina() >= StaminaCost && animState != AnimState::MoveAim) {
    for (auto& button : ShootRopeButtons)
      if (Engine::GameObject* b = button.Get(); b && !b->ActiveSelf()) ActivateObjectWithDelay(b, ButtonsDelay);
    return;
  }
  for (auto& button : ShootRopeButtons)
    if (Engine::GameObject* b = button.Get()) b->SetActive(false);
  activateTimer = 0;
}

void AnimationController::ActivateObjectWithDelay(Engine::GameObject* button, float delay) {
  if (!button || button->ActiveSelf()) return;
  // The timer advances by one fixed step per call and is shared by the buttons; showing one
  // restarts the wait for the next. For one hidden button with delay 0.05 and step 0.02, three
  // calls bring the timer to 0.06 and the fourth shows it.
  if (delay > activateTimer) {
    activateTimer += Engine::Time::FixedDeltaTime();
    return;
  }
  button->SetActive(true);
  activateTimer = 0;
}

void AnimationController::ShootRope() {
  // A shot refused during the drag or fail animation returns before the cooldown starts, so it can
  // be tried again as soon as the animation ends.
  if (!RopeAnimationsFinished()) {
    ropeIsActive = false;
    ropeState = RopeShootState::Default;
    return;
  }
  // Checked here as well because RopeFlyReshoot comes straight to this method without testing the
  // cooldown.
  if (Engine::Time::GameTime() - cooldownStartTime <= cooldownTime) return;
  Engine::Camera* cam = nullptr;
  if (auto* cameras = Game::Character::CameraManager::Instance()) cam = cameras->ViewCamera.Get();
  if (!cam) cam = Engine::Camera::Main();
  if (!cam) {
    ropeIsActive = false;
    ropeState = RopeShootState::Default;
    return;
  }
  // The screen centre is the fallback when there is no target manager to supply an aim position.
  Engine::Vector2 aim{Engine::Screen::Width() * 0.5f, Engine::Screen::Height() * 0.5f};
  if (auto* targets = Game::Weapons::TargetManager::instance()) aim = targets->ropeAimPosition;
  ShootRopeAlong(cam->ScreenPointToRay({aim.x, aim.y, 0}));
}

void AnimationController::ShootRopeAlong(const Engine::Ray& ray) {
  // The cooldown starts with the shot itself, so a miss costs it too; stamina is spent only once a
  // stage begins.
  cooldownStartTime = Engine::Time::GameTime();
  const float length = RopeRayLength(ray.direction);
  // The blocking layers have to be part of the mask, or the loop below could not see them.
  const auto hits =
      Engine::Physics::RaycastAll(ray, length, WallsLayerMask | DragLayerMask | DoNotShootThroughThisLayerMask);
  Engine::Rigidbody* body = rbody.Get();
  Engine::Transform* bodyTransform = body ? body->transform() : transform();
  const Vector3 flat{ray.direction.x, 0, ray.direction.z};
  // Only the heading follows the aim. A vertical ray has none, so the old rotation stays.
  if (flat.SqrMagnitude() > 1e-10f) bodyTransform->SetRotation(Engine::Quaternion::LookRotation(flat.Normalized()));
  RopeNamespace::Rope* r = rope.Get();
  bool blocked = false;
  // Hits are taken in the order given and the first usable one wins; a blocker ends the search for
  // those after it.
  for (const Engine::RaycastHit& hit : hits) {
    if (!hit.collider) continue;
    Engine::GameObject* obj = hit.collider->gameObject();
    if (LayerInLayerMask(obj->Layer(), DoNotShootThroughThisLayerMask)) {
      blocked = true;
      break;
    }
    if (obj->CompareTag("Player") || hit.distance <= 1) continue;
    target = hit;
    // The dot is 0 for an upright wall and 1 for a floor. A climbDotParameter of 0.5 would accept
    // faces leaning less than 30 degrees from vertical.
    const bool climbable = std::abs(Vector3::Dot(Vector3::Up(), hit.normal)) < climbDotParameter;
    if (!IsSuperFlying && LayerInLayerMask(obj->Layer(), WallsLayerMask) && climbable && EnableClimbWalls) {
      // The body flies to the shifted point, while the rope is drawn to the real hit point.
      target.point = target.point - targetOffset;
      if (r) r->ShootTarget(hit.point, ropeExpandTime, ropeStraighteningTime, false);
      BeginRopeFlyStage();
      PlayRopeSound(transform()->Position());
      Engine::Log::Info("Rope shot at {0}, a wall {1:.1f} m away", obj->Name(), hit.distance);
      return;
    }
    if (LayerInLayerMask(obj->Layer(), DragLayerMask) && animState != AnimState::WallClimb && !_gliding) {
      PlayRopeSound(transform()->Position());
      // Kept from the moment of the shot: the rope follows the moving object with it, and Drag
      // later pushes a parent body at this offset.
      movingTargetOffset = hit.point - hit.collider->transform()->Position();
      if (r)
        r->ShootMovingTarget(hit.collider->transform(), movingTargetOffset, ropeExpandTime, ropeStraighteningTime,
                             false);
      BeginDragStage();
      Engine::Log::Info("Rope shot at {0} {1:.1f} m away", obj->Name(), hit.distance);
      return;
    }
  }
  (void)blocked;
  PlayRopeSound(transform()->Position());
  if (r) r->ShootFail(ray.direction, length, ropeExpandTime, ropeStraighteningTime, false);
  if (AnimOnGround || IsSuperFlying)
    if (Engine::Animator* animator = MainAnimator.Get()) animator->SetTrigger(RopeFailHash);
  Engine::Log::Info("Rope shot missed");
  ropeIsActive = false;
  ropeState = RopeShootState::Default;
}

void AnimationController::BeginRopeFlyStage() {
  // Refusing any other state keeps stamina from being charged twice for one shot, so callers must
  // return to Default before shooting again.
  if (ropeState != RopeShootState::Default) return;
  if (Engine::Rigidbody* body = rbody.Get()) body->SetUseGravity(false);
  SpendStamina(StaminaCost);
  startTime = Engine::Time::GameTime();
  ropeState = RopeShootState::FlyStarting;
  if (Engine::Animator* animator = MainAnimator.Get()) animator->SetTrigger(ShootRopeFlyHash);
  if (AnimOnGround) {
    // RopeFlying cancels while AnimOnGround is set, so a shot from the ground is turned into a
    // jump first.
    AnimOnGround = false;
    velocity.y = 10;
    JumpEvent.Invoke();
  }
}

void AnimationController::BeginDragStage() {
  if (ropeState != RopeShootState::Default) return;
  SpendStamina(StaminaCost);
  startTime = Engine::Time::GameTime();
  ropeState = RopeShootState::DragStarting;
  if (Engine::Animator* animator = MainAnimator.Get()) animator->SetTrigger(ShootRopeDragHash);
}

void AnimationController::RopeFlyStart() {
  // HandleRopeStage calls this again on each pass until the delay has gone by.
  if (!(Engine::Time::GameTime() - startTime > flyStartDelay)) return;
  Engine::Rigidbody* body = rbody.Get();
  if (!hasWall()) {
    // Old motion is wiped so that the impulse alone decides the launch speed; RopeFlying then adds
    // ropeForce on each call.
    if (body) body->SetVelocity(Vector3::Zero());
    velocity = Vector3::Zero();
    if (auto* cameras = Game::Character::CameraManager::Instance()) {
      if (cameras->RegisteredModes().contains(Game::Character::Modes::Type::Fly)) {
        cameras->SetMode(Game::Character::Modes::Type::Fly, true);
        flyCameraEnabled = true;
      }
    }
    if (body) body->AddForce(targetDirection() * ropeStartForce, Engine::ForceMode::Impulse);
    ropeState = RopeShootState::Flying;
    Engine::Log::Info("Rope flight started, {0:.1f} m to go", targetDistance());
    return;
  }
  // A wall is already in reach, so climbing starts without a flight, and the pending flight
  // trigger is withdrawn so it can't play later.
  if (Engine::Animator* animator = MainAnimator.Get()) animator->ResetTrigger(ShootRopeFlyHash);
  animState = AnimState::WallClimb;
  if (RopeNamespace::Rope* r = rope.Get()) r->Disable();
  ropeIsActive = false;
}

void AnimationController::RopeFlying() {
  Engine::Rigidbody* body = rbody.Get();
  if (body) {
    body->transform()->LookAt(target.point);
    body->AddForce(targetDirection() * ropeForce);
  }
  if (auto* wc = weaponController.Get()) wc->ActivateFists();
  // The controller's own velocity follows the body, so after a cancel it still holds the speed of
  // the flight.
  if (body) velocity = body->Velocity();
  if (AnimOnGround || hasWall() || input.jump) {
    RopeFlyCancel();
    return;
  }
  const float speed = body ? body->Velocity().Magnitude() : velocity.Magnitude();
  // Arrival is judged ten physics steps ahead, so a fast body is caught before it overshoots: at
  // 20 m/s and a step of 0.02 s the flight finishes within 4 m.
  if (targetDistance() < speed * Engine::Time::FixedDeltaTime() * 10) {
    RopeFlyFinish();
  } else if (input.shootRope && Engine::Time::GameTime() - cooldownStartTime > cooldownTime) {
    // Back to Default first, since the Begin methods refuse any other state.
    ropeState = RopeShootState::Default;
    ShootRope();
  }
}

void AnimationController::OnCollisionEnter(const Engine::Collision& collision) {
  const Engine::GameObject* other = collision.gameObject();
  if (!other) return;
  if (IsSuperFlying && (other->Layer() == ComplexObjectsLH || other->Layer() == SimpleObjectsLH)) {
    // The impulse points away from the building: the flight slides along the face it touched.
    const Vector3 impulse = collision.Impulse();
    collisionNormal = impulse.Normalized();
  }
  // From here on only a rope flight is concerned; the part above serves super-flight alone.
  if (ropeState != RopeShootState::Flying || collision.ContactCount() == 0) return;
  if (LayerInLayerMask(other->Layer(), WallsLayerMask)) {
    const Engine::ContactPoint contact = collision.GetContact(0);
    // The wall actually touched replaces the one aimed at, so RopeFlyFinish places the player
    // against the right face. For other objects the original target's normal decides below.
    target.point = contact.point;
    target.normal = contact.normal;
  }
  if (std::abs(Vector3::Dot(Vector3::Up(), target.normal)) < climbDotParameter)
    RopeFlyFinish();
  else
    RopeFlyCancel();
}

void AnimationController::RopeFlyFinish() {
  velocity = Vector3::Zero();
  Engine::Rigidbody* body = rbody.Get();
  if (body) body->SetVelocity(Vector3::Zero());
  animState = AnimState::WallClimb;
  ropeIsActive = false;
  ropeState = RopeShootState::Default;
  // Half a metre out from the face, looking at it: a target at (10, 5, 0) with normal (-1, 0, 0)
  // gives the place (9.5, 5, 0) and the facing (1, 0, 0).
  const Vector3 place = target.point + target.normal * 0.5f;
  const Vector3 facing{-target.normal.x, 0, -target.normal.z};
  const Engine::Quaternion rot =
      facing.SqrMagnitude() > 1e-10f ? Engine::Quaternion::LookRotation(facing.Normalized()) : transform()->Rotation();
  transform()->SetPosition(place);
  transform()->SetRotation(rot);
  // The body gets the same pose as the transform, so physics and the visible object agree on where
  // the climb starts.
  if (body) {
    body->SetPosition(place);
    body->SetRotation(rot);
  }
  if (RopeNamespace::Rope* r = rope.Get()) r->Disable();
  Engine::Log::Info("Rope flight reached the wall at ({0:.1f}, {1:.1f}, {2:.1f})", place.x, place.y, place.z);
}

void AnimationController::RopeFlyCancel() {
  Engine::Rigidbody* body = rbody.Get();
  // RopeFlying pitched the body toward the target, so only the flat heading is kept to stand the
  // player upright. Velocity is left alone, and the player keeps moving.
  const Vector3 fwd = body ? body->transform()->Forward() : transform()->Forward();
  const Vector3 flat{fwd.x, 0, fwd.z};
  if (flat.SqrMagnitude() > 1e-10f) transform()->SetRotation(Engine::Quaternion::LookRotation(flat.Normalized()));
  ropeIsActive = false;
  ropeState = RopeShootState::Default;
  if (RopeNamespace::Rope* r = rope.Get()) r->Disable();
  Engine::Log::Info("Rope flight cancelled");
}

void AnimationController::RopeFlyReshoot() {
  ropeState = RopeShootState::Default;
  ShootRope();
}

void AnimationController::Drag() {
  if (!(Engine::Time::GameTime() - startTime > dragDelay)) return;
  if (RopeNamespace::Rope* r = rope.Get()) r->Decrease();
  // The rope is released before the target is examined, so every return below leaves it ready for
  // another shot.
  ropeState = RopeShootState::Default;
  ropeIsActive = false;
  Engine::GameObject* obj = nullptr;
  // The rigidbody comes first because a collider may sit on a child of the object that really
  // moves.
  if (target.rigidbody)
    obj = target.rigidbody->gameObject();
  else if (target.collider)
    obj = target.collider->gameObject();
  if (!obj) return;
  // Hooks for their subsystems: a static prop (PseudoDynamicObject) becomes dynamic and is thrown
  // here, and an NPC (HumanoidStatusNPC) turns on the player and drops as a ragdoll.
  auto* human = obj->GetComponent<Game::Character::Human>();
  Engine::Rigidbody* parentBody = obj->GetComponentInParent<Engine::Rigidbody>();
  // Only small dynamic objects are moved by a body of their own; whatever else is hit has to have
  // one on itself or a parent.
  Engine::Rigidbody* ownBody = obj->Layer() == SmallDynamicLH ? obj->GetComponent<Engine::Rigidbody>() : nullptr;
  if (human) {
    Engine::GameObject* ragdoll = nullptr;
    human->ReplaceOnRagdoll(true, ragdoll, false);
    Engine::Rigidbody* rb = ragdoll ? ragdoll->GetComponentInChildren<Engine::Rigidbody>() : nullptr;
    // The pull goes to the ragdoll, not to the human it replaces; without a ragdoll body nothing
    // is pushed.
    if (rb) {
      Engine::Log::Info("Rope pulled {0}", obj->Name());
      Push(rb, 6, 6, Vector3::Zero());
    }
    return;
  }
  if (ownBody) {
    Engine::Transform* hips = ownBody->transform();
    // Climbs toward a parent named hips, at most 20 levels, so the pull can act there instead of
    // on a limb. Running out of parents falls back to the body that was hit.
    for (int i = 0; i < 20 && hips && hips->gameObject()->Name() != "hips"; ++i) hips = hips->Parent();
    if (!hips) hips = ownBody->transform();
    const Vector3 offset = hips->Position() - ownBody->Position();
    Engine::Rigidbody* body = ownBody;
    if (auto* hipsBody = hips->gameObject()->GetComponent<Engine::Rigidbody>()) {
      body = hipsBody;
      // Hook: a ragdoll's wake-uper is told to stay down once it tells lying from waking.
    }
    Engine::Log::Info("Rope pulled {0} from {1:.1f} m", obj->Name(), targetDistance());
    Push(body, 6, 6, offset);
    return;
  }
  if (parentBody) {
    // Hooks for the vehicles: a car's wheel brakes are released and a motorbike's dummy driver drops.
    Engine::Log::Info("Rope pulled {0} from {1:.1f} m", parentBody->gameObject()->Name(), targetDistance());
    // Larger bodies get a much weaker pull than the 6 and 6 above, applied where the rope struck,
    // so an off-centre hit also turns them.
    Push(parentBody, 1.5f, 1, movingTargetOffset);
  }
}

void AnimationController::Push(Engine::Rigidbody* r, float directionMultiplier, float upMultiplier, Vector3 offset) {
  if (!r) return;
  // Earlier motion is wiped, so the pull has the same result whether the object was still or
  // moving.
  r->SetVelocity(Vector3::Zero());
  // targetDirection points from the player to the target, so subtracting it pulls the object back.
  // For a target straight along z, a vertical component of 2, a force scale of 3 and multipliers
  // of 1.5 and 1, the change is (0, 2, -4.5).
  const Vector3 change = Vector3::Up() * (dragVerticalSpeedComponent * upMultiplier) -
                         targetDirection() * (ForceScale(targetDistance()) * directionMultiplier);
  // VelocityChange ignores mass, so light and heavy objects gain the same speed from the same
  // values.
  r->AddForceAtPosition(change, r->Position() + offset, Engine::ForceMode::VelocityChange);
}
