// Wall climbing and obstacle vaulting in the movement controller: the climb found by the climbing
// sensors, the turn to the wall's face, the pull over the top edge and the jump off; and the vault
// over a low or medium obstacle in front of a grounded jump, driven by its clip's hooks.
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/camera/CameraManager.h"
#include "game/characters/movement/AnimationController.h"
#include "game/characters/movement/ClimbingSensors.h"
#include "game/characters/movement/Tweener.h"
#include "game/characters/rope/Rope.h"
#include "game/weapons/WeaponController.h"

using AnimState = Game::Character::CharacterController::AnimState;
using Engine::Quaternion;
using Engine::Vector3;
using Game::Character::CharacterController::ObstacleHelper;
using Game::Character::CharacterController::ObstacleType;
using Game::Character::CharacterController::Tweener;

namespace {
// How far the pull over the top edge reaches forward beyond the upper sensor.
constexpr float kOverTheEdge = 1 / 1.5f;
constexpr float kOverTheEdgeTime = 0.2f;
constexpr float kObstacleTurnTime = 0.3f;
constexpr float kObstacleSearchDistance = 3;
}  // namespace

// Runs every time the wall is checked, so the early return matters: the camera's mode is touched
// just when the value flips, not on each step.
void AnimationController::SetHasWall(bool value) {
  if (value == _hasWall) return;
  _hasWall = value;
  if (auto* cameras = Game::Character::CameraManager::Instance())
    if (Game::Character::CameraMode* mode = cameras->GetCurrentCameraMode())
      mode->SetCameraConfigMode(value ? "WallClimb" : "Default");
}

// ---- wall climbing ---------------------------------------------------------------------------

void AnimationController::WallClimbCheck() {
  // On the ground the sensors aren't read at all. Clearing the flag here also ends a running climb
  // through the last test below.
  if (AnimOnGround)
    SetHasWall(false);
  else
    CheckClimbSensors();
  if (animState != AnimState::WallClimb) return;
  // A zero normal means FaceWall has found no climbable contact, so a jump would have no
  // direction. The press is then ignored and the climb goes on while the wall is there.
  if (input.jump && WallNormal.SqrMagnitude() >= 1e-10f) {
    JumpOffTheWall();
    return;
  }
  if (AnimOnGround || !hasWall()) animState = AnimState::Move;
}

void AnimationController::CheckClimbSensors() {
  bool wall = false, toTop = false;
  if (auto* sensors = climbingSensors.Get()) {
    sensors->CheckWall(wall, toTop);
    SetHasWall(wall);
  }
  Engine::Rigidbody* body = rbody.Get();
  // Still rising with jump held: the fists come out, but the return keeps the climb from catching
  // until the rise ends or jump is let go.
  if (input.jump && wall && body && body->Velocity().y > 0) {
    if (auto* wc = weaponController.Get()) wc->ActivateFists();
    return;
  }
  // The sensors can report the top on several steps in a row; `tweening` lets one pull start and
  // blocks the rest, and the attach below, until its callback clears it.
  if (toTop && animState == AnimState::WallClimb && !tweening) {
    tweening = true;
    Engine::Transform* moved = body ? body->transform() : transform();
    // The upper sensor's local position, read in the body's frame: the point ahead of it and above
    // the edge the lower ray still touches.
    const Engine::Transform* top = climbingSensors->TopPoint.Get();
    // With the sensor at local (0, 1.5, 0.3) the target is (0, 1.5, 0.97), which TransformPoint
    // then turns into a world position.
    const Vector3 local = (top ? top->LocalPosition() : Vector3::Zero()) + Vector3{0, 0, kOverTheEdge};
    // The callback runs after this call has returned, so it holds a Ref and checks it rather than
    // capturing a bare `this`.
    Engine::Ref<AnimationController> self = this;
    Tweener::Instance()->MoveTo(moved, moved->TransformPoint(local), kOverTheEdgeTime, [self] {
      if (AnimationController* c = self.Get()) c->tweening = false;
    });
    return;
  }
  // Also passes on each step of a climb already under way, which is how the raw stick keeps
  // feeding the climb's amounts.
  if (wall && !AnimOnGround && !tweening && !input.jump && ropeState != RopeShootState::FlyStarting) {
    animState = AnimState::WallClimb;
    ropeState = RopeShootState::Default;
    if (body) body->SetUseGravity(false);
    strafeAmount = input.inputMove.x;
    forwardAmount = input.inputMove.y;
    if (RopeNamespace::Rope* r = rope.Get(); r && r->RopeEnabled()) r->Disable();
  }
}

// The push follows WallNormal, which has length 1 once FaceWall has run to its end. The default
// 500 as an impulse gives a 50 kg body 10 m/s away from the wall.
void AnimationController::JumpOffTheWall() {
  animState = defAnimState;
  if (auto* sensors = climbingSensors.Get()) sensors->DisableSensorsForJumpOffTheWall();
  if (Engine::Rigidbody* body = rbody.Get())
    body->AddForce(WallNormal * JumpOffTheWallForce, Engine::ForceMode::Impulse);
}

void AnimationController::FaceWall(const std::vector<Engine::ContactPoint>& contacts) {
  if (animState != AnimState::WallClimb) return;
  WallNormal = Vector3::Zero();
  reverseTurn = false;
  for (const Engine::ContactPoint& contact : contacts) {
    // Compared with the sum of the earlier contacts, before this one is added. In an inner corner,
    // (0, 0, 1) followed by (1, 0, 0) gives a dot of 0 and sets the flag.
    if (WallNormal.SqrMagnitude() >= 1e-10f && Vector3::Dot(WallNormal, contact.normal) < 0.8f) reverseTurn = true;
    // At the default limit of 0.5 a normal must lie more than 60 degrees from straight up or down,
    // so floors and ceilings don't bend the sum.
    if (IsClimbAngle(contact.normal)) WallNormal += contact.normal;
  }
  // Opposite normals can cancel to zero, which gives no direction to face; the body then keeps its
  // rotation.
  if (WallNormal.SqrMagnitude() < 1e-10f || !hasWall()) return;
  WallNormal = WallNormal.Normalized();
  Engine::Rigidbody* body = rbody.Get();
  Engine::Transform* turned = body ? body->transform() : transform();
  turned->SetRotation(Quaternion::LookRotation(-WallNormal, Vector3::Up()));
}

void AnimationController::OnCollisionStay(const Engine::Collision& collision) { FaceWall(collision.Contacts()); }

// ---- obstacle vaulting -----------------------------------------------------------------------

bool AnimationController::CanClimb() const {
  return input.jump &&
         (animState == AnimState::Move || animState == AnimState::MoveAim || animState == AnimState::GetInOutVehicle) &&
         !ropeIsActive && AnimOnGround;
}

void AnimationController::CheckForObstacles() {
  if (!CanClimb()) return;
  obstacle = ObstacleHelper::FindObstacle(transform()->Position(), transform()->Forward(), kObstacleSearchDistance,
                                          MaxmaxHeightObstacle, ObstaclesLayerMask);
  // For these types the state and trigger stay as they were, though `obstacle` already holds the
  // new result.
  if (obstacle.Type == ObstacleType::None || obstacle.Type == ObstacleType::ObstacleHigh) return;
  startClimbEvent = false;
  climbTrigger = true;
  animState = AnimState::Obstacle;
  if (obstacle.Type == ObstacleType::ObstacleMedium) {
    climbVelocity = advancedSettings.climbVelocityMedium;
    climbTriggerHash = ClimbMediumHash;
  } else {
    climbVelocity = advancedSettings.climbVelocityLow;
    climbTriggerHash = ClimbLowHash;
  }
  // Flattened so that a sloped face can't tilt the character: a normal of (0, 0.6, -0.8) becomes
  // (0, 0, 1), a yaw of 0. A purely vertical normal leaves nothing, and the current yaw is kept.
  const Vector3 facing = Vector3(-obstacle.WallNormal.x, 0, -obstacle.WallNormal.z).Normalized();
  const float yaw =
      facing.SqrMagnitude() > 0 ? Quaternion::LookRotation(facing).EulerAngles().y : transform()->EulerAngles().y;
  Tweener::Instance()->RotateTo(transform(), Quaternion::Euler(0, yaw, 0), kObstacleTurnTime, nullptr);
}

// With the collider off the body can pass over the obstacle without being blocked, and with
// gravity off it doesn't sink meanwhile. ClimbEnd must follow, or both stay off.
void AnimationController::ClimbStart() {
  startClimbEvent = true;
  if (Engine::Rigidbody* body = rbody.Get()) body->SetUseGravity(false);
  if (Engine::Collider* c = coll.Get()) c->SetEnabled(false);
}

// Sets fixed values instead of restoring saved ones, so a call with no ClimbStart before it leads
// to the same result.
void AnimationController::ClimbEnd() {
  startClimbEvent = false;
  animState = defAnimState;
  if (Engine::Rigidbody* body = rbody.Get()) body->SetUseGravity(true);
  if (Engine::Collider* c = coll.Get()) c->SetEnabled(true);
}
