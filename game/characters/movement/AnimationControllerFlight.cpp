// Super-flight and gliding in the movement controller: the toggle from the player's base state, the
// flight's motion where the camera looks (with the dive on sprint and the slide along buildings),
// the fly buttons' cooldown, the knock-down protection during flight, and the glide from height.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/camera/CameraManager.h"
#include "game/characters/humans/Human.h"
#include "game/characters/movement/AnimationController.h"
#include "game/characters/player/Player.h"
#include "game/characters/player/PlayerManager.h"
#include "game/characters/sensors/SurfaceSensor.h"
#include "game/characters/stats/StatsList.h"

namespace Mathf = Engine::Mathf;
using AnimState = Game::Character::CharacterController::AnimState;
using Engine::Quaternion;
using Engine::Vector3;

// ---- the toggle ------------------------------------------------------------------------------

void AnimationController::ManageSuperFlying() {
  if (!UseSuperFly) return;
  // The player passes its base state in the input: flight while its default move state is Fly.
  const bool flying = input.fly;
  // Flight replaces the glide, and the glide ends first because SetGliding(false) also resets the
  // camera mode. The check runs on every call while flight is wanted, so a glide begun during
  // flight ends here too.
  if (flying && _gliding) SetGliding(false);
  // Start and stop run only when the wish and IsSuperFlying differ, so the button toggle and the
  // events inside them happen once per change, not once per call.
  if (flying && !IsSuperFlying)
    StartSuperFlying();
  else if (!flying && IsSuperFlying)
    StopSuperFlying();
}

bool AnimationController::CanStartSuperFly() const { return animState != AnimState::WallClimb && !ropeIsActive; }

void AnimationController::StartSuperFlying() {
  // Stand-in: the player is reached through the weapon controller's player manager until the
  // player hub's switching lands.
  if (auto* manager = Game::Character::PlayerManager::Instance())
    if (Game::Character::Player* p = manager->DefaulPlayer()) p->AbortMoveToCar();
  // This drag is what slows the drift when the stick is released; StopSuperFlying puts defaultDrag
  // back.
  if (Engine::Rigidbody* body = rbody.Get()) body->SetDrag(1);
  if (Game::Character::Human* p = player.Get()) {
    // The hold flag records that the flight itself took the protection. ReleaseFlightHolds can
    // then give back exactly what was taken, even if RDCollInvulOnFly has changed since.
    if (RDCollInvulOnFly && !flightHoldsCollInvul) {
      p->SetRDCollInvul(true);
      flightHoldsCollInvul = true;
    }
    if (RDExpInvulOnFly && !flightHoldsExpInvul) {
      p->SetRDExpInvul(true);
      flightHoldsExpInvul = true;
    }
  }
  // The result must be stored: it is either the new start of the cooldown or, if the toggle was
  // refused, the old one.
  FlyInputsCDstart = SwitchButtonsState(FlyInputs, FlyInputsCDstart, FlyInputsCD);
  // The first flight step counts as near walls, as after a stop or a resurrection.
  resetNearWalls = true;
  // Set before the event, so listeners already see the flying state.
  IsSuperFlying = true;
  StartSuperFlyEvent.Invoke();
}

void AnimationController::StopSuperFlying() {
  ResetDrag();
  ResetCollisionNormal();
  ReleaseFlightHolds(true, true);
  FlyInputsCDstart = SwitchButtonsState(FlyInputs, FlyInputsCDstart, FlyInputsCD);
  IsSuperFlying = false;
  StopSuperFlyEvent.Invoke();
  // Only the heading survives: a dive at pitch 30 and yaw 90 ends upright at (0, 90, 0). Transform
  // and body both get the rotation so that they agree.
  const Quaternion yaw = Quaternion::Euler(0, transform()->EulerAngles().y, 0);
  transform()->SetRotation(yaw);
  if (Engine::Rigidbody* body = rbody.Get()) body->SetRotation(yaw);
  SetCapsuleToVertical();
}

// ---- the fly buttons -------------------------------------------------------------------------

float AnimationController::SwitchButtonsState(const Buttons& buttons, float startTime, float cooldown) {
  const float now = Engine::Time::GameTime();
  // During the cooldown nothing flips and the old start comes back, so a refused call doesn't
  // extend the wait. With start 10 and cooldown 2, a call at 11 returns 10, and one at 12 flips
  // the buttons and returns 12.
  if (now < startTime + cooldown) return startTime;
  // Each button flips from its own state, so a group where one is shown and one hidden swaps them.
  for (const auto& button : buttons)
    if (Engine::GameObject* b = button.Get()) b->SetActive(!b->ActiveSelf());
  return now;
}

void AnimationController::AutoResetButtonsState(const Buttons& buttons, float startTime, float cooldown) {
  if (buttons.empty()) return;
  const Engine::GameObject* first = buttons.front().Get();
  // The first button stands for the whole group: if it is missing or active, nothing is reset,
  // whatever the others show.
  if (!first || first->ActiveSelf() || Engine::Time::GameTime() < startTime + cooldown) return;
  for (const auto& button : buttons)
    if (Engine::GameObject* b = button.Get()) b->SetActive(true);
}

// ---- capsule, drag, contacts -----------------------------------------------------------------

void AnimationController::SetCapsuleToVertical() {
  Engine::CapsuleCollider* c = capsule.Get();
  // An upright capsule is left untouched, including its centre, so calling this on every flight
  // step costs nothing.
  if (!c || c->Direction() == 1) return;
  c->SetDirection(1);
  c->SetCenter({0, 1, 0});
}

void AnimationController::SetCapsuleToHorizontal() {
  Engine::CapsuleCollider* c = capsule.Get();
  if (!c) return;
  c->SetDirection(2);
  c->SetCenter({0, 0.55f, 0});
}

void AnimationController::ResetDrag() {
  if (Engine::Rigidbody* body = rbody.Get()) body->SetDrag(defaultDrag);
}

void AnimationController::ResetCollisionNormal() {
  // A zero normal means no wall is touched; SuperFlyMovement tests its length.
  collisionNormal = Vector3::Zero();
  resetNearWalls = true;
}

void AnimationController::ReleaseFlightHolds(bool collision, bool explosion) {
  Game::Character::Human* p = player.Get();
  if (collision && flightHoldsCollInvul) {
    // The flag is cleared even when the player is gone, so a second release does nothing.
    if (p) p->SetRDCollInvul(false);
    flightHoldsCollInvul = false;
  }
  if (explosion && flightHoldsExpInvul) {
    if (p) p->SetRDExpInvul(false);
    flightHoldsExpInvul = false;
  }
}

void AnimationController::SetCollisionInvulStatus(bool status) {
  RDCollInvulOnFly = status;
  // Switching off in mid-flight ends the protection at once. Switching on only sets the option,
  // which StartSuperFlying reads at the next take-off.
  if (!status) ReleaseFlightHolds(true, false);
}

void AnimationController::SetExplosionInvulStatus(bool status) {
  RDExpInvulOnFly = status;
  if (!status) ReleaseFlightHolds(false, true);
}

void AnimationController::UpdatePlayerStats() {
  auto* p = dynamic_cast<Game::Character::Player*>(player.Get());
  if (!p) return;
  using Game::Character::Stats::StatsList;
  meleeWeaponAttackSpeedMultipler = p->stats.GetPlayerStat(StatsList::MeleeWeaponAttackSpeed);
  const float m = p->stats.GetPlayerStat(StatsList::SuperFlySpeedMult);
  // Speeds are computed from the default values, not the current ones, so repeated calls don't
  // compound. With a default of 10 and a multiplier of 1.5, forward is 15, and backwards and
  // strafe are 7.5.
  SuperFlySpeed = SuperFlyDefaultSpeed * m;
  SuperFlyBackwardsSpeed = SuperFlyStrafeSpeed = SuperFlyDefaultSpeed * m * 0.5f;
  SuperFlySprintSpeed = SuperFlyDefaultSprintSpeed * m;
}

void AnimationController::OnCollisionExit(const Engine::Collision& collision) {
  const Engine::GameObject* other = collision.gameObject();
  if (!IsSuperFlying || !other) return;
  if (other->Layer() == ComplexObjectsLH || other->Layer() == SimpleObjectsLH) collisionNormal = Vector3::Zero();
}

// ---- the flight's motion ---------------------------------------------------------------------

void AnimationController::SuperFlyMovement(Vector3 lookDelta) {
  Engine::Rigidbody* body = rbody.Get();
  Engine::Transform* self = transform();
  const float dt = Engine::Time::DeltaTime();
  const Engine::Transform* cam = cameraTransform.Get();
  Vector3 camForward = cam ? cam->Forward() : self->Forward();
  if (body) body->SetUseGravity(false);
  // The stored normal is either zero or of unit length, so this only asks whether there is one.
  flyNearWalls = collisionNormal.SqrMagnitude() >= 1e-10f;
  // Used up by one step: that step keeps the current rotation as its target instead of taking the
  // pitch from the look.
  if (resetNearWalls) {
    resetNearWalls = false;
    flyNearWalls = true;
  }
  const Vector3 stick = input.inputMove;
  const bool steering = std::abs(stick.y) >= 0.1f || std::abs(stick.x) >= 0.1f;
  const bool aim = input.AttackState && input.AttackState->Aim;
  Quaternion turn = Quaternion::Identity();
  // Sprint steers by pitch and normal flight by yaw. A look delta of (0, 1, 1) gives 45 degrees,
  // negated because a negative turn about the right axis lifts the nose. With no sprint, stick or
  // aim the turn stays identity, and the camera can orbit freely.
  if (input.sprint) {
    float pitch = std::atan2(lookDelta.y, lookDelta.z) * Mathf::Rad2Deg;
    if (input.smoothAimRotation) pitch *= dt * 10;
    turn = Quaternion::AngleAxis(-pitch, Vector3::Right());
  } else if (steering || aim) {
    float yaw = std::atan2(lookDelta.x, lookDelta.z) * Mathf::Rad2Deg;
    if (input.smoothAimRotation) yaw *= dt * 10;
    turn = Quaternion::AngleAxis(yaw, Vector3::Up());
  }
  Vector3 angles = (self->Rotation() * turn).EulerAngles();
  const Game::Character::SurfaceSensor* sensor = SurfaceSensor.Get();
  const bool inWater = sensor && sensor->InWater();
  const bool nearSurface = AnimOnGround || inWater || (sensor && sensor->AboveWater());
  if (nearSurface) {
    // Read in [0, 360), a nose-up pitch is above the limit too and becomes the limit, nose-down.
    angles.x = std::min(angles.x, MaxAngleNearTheGround);
    // The vertical part is dropped without renormalising, so a camera tilted 60 degrees down
    // leaves a vector of length 0.5 and half the speed.
    if (camForward.y < 0 && stick.y > 0) camForward.y = 0;
  }
  if (inWater && body) {
    const Vector3 p = body->Position();
    // Eases toward the surface by a share of the gap: at dt 0.02 it closes 4 percent per step.
    const float y = Mathf::Lerp(p.y, sensor->CurrWaterSurfaceHeight(), Mathf::Clamp01(2 * dt));
    body->SetPosition({p.x, y, p.z});
  }
  Quaternion targetRotation = self->Rotation();
  if (flyNearWalls) {
    turnAnimMult = -1;
    // The normal points away from the building, so a negative dot means heading into it.
    // Projection removes that part, and normalising keeps full speed along the face.
    const float into = Vector3::Dot(camForward, collisionNormal);
    if (into < 0 && stick.y > 0) camForward = Vector3::ProjectOnPlane(camForward, collisionNormal).Normalized();
  } else {
    turnAnimMult = 1;
    targetRotation = Quaternion::Euler(angles.x, angles.y, 0);
  }
  float speed = 0, strafeSpeed = 0;
  if (input.sprint) {
    speed = SuperFlySprintSpeed;
    // Sprint snaps to the target, which near walls is the current rotation. Normal flight below
    // blends toward yaw alone, which levels out any dive.
    self->SetRotation(targetRotation);
    SetCapsuleToHorizontal();
  } else {
    speed = stick.y >= 0 ? SuperFlySpeed : SuperFlyBackwardsSpeed;
    strafeSpeed = SuperFlyStrafeSpeed;
    self->SetRotation(Quaternion::Slerp(self->Rotation(), Quaternion::Euler(0, angles.y, 0),
                                        Mathf::Clamp01(dt * FlyRotationLerpMult)));
    SetCapsuleToVertical();
  }
  if (body) body->SetRotation(self->Rotation());
  // Without stick input the body drifts, slowed by the flight's drag.
  if (!steering || !body) return;
  if (!input.sprint) {
    const Vector3 right = cam ? cam->Right() : self->Right();
    body->SetVelocity(camForward * (speed * forwardAmount) + right * (strafeSpeed * strafeAmount));
  } else if (nearSurface) {
    body->SetVelocity(camForward * (speed * forwardAmount));
  } else {
    // In open air the sprint follows the nose, so the rotation must already be set above.
    body->SetVelocity(self->Forward() * (speed * forwardAmount));
  }
}

// ---- gliding ---------------------------------------------------------------------------------

void AnimationController::SetGliding(bool on) {
  auto* cameras = Game::Character::CameraManager::Instance();
  if (!on) {
    // Without a glide there is nothing to undo, and a camera mode set by someone else must not be
    // reset.
    if (!_gliding) return;
    if (cameras) cameras->ResetCameraMode();
    _gliding = false;
    flyCameraEnabled = false;
    return;
  }
  if (!_gliding) {
    if (cameras && cameras->RegisteredModes().contains(Game::Character::Modes::Type::Fly))
      cameras->SetMode(Game::Character::Modes::Type::Fly, false);
    _gliding = true;
    flyCameraEnabled = true;
  }
  // Horizontal velocity is rebuilt on each call and y is kept, so repeated calls neither add up
  // speed nor disturb the fall.
  velocity.x = 0;
  velocity.z = 0;
  const Engine::Rigidbody* body = rbody.Get();
  const Vector3 forward = (body ? body->Rotation() : transform()->Rotation()) * Vector3::Forward();
  velocity += Vector3(forward.x, 0, forward.z).Normalized() * superheroAirSpeed +
              Vector3{input.camMove.x, 0, input.camMove.z} * superheroFastAirSpeed;
}

bool AnimationController::EnoughHeightForGlide() const {
  if (_gliding) return true;
  // Starts slightly above the feet, so ground level with them is still hit.
  const Vector3 from = transform()->Position() + Vector3::Up() * 0.1f;
  const auto hits = Engine::Physics::RaycastAll(Engine::Ray(from, Vector3::Down()), MinHeightForGlide,
                                                advancedSettings.GroundLayerMask);
  // With no hits all_of is true, so empty air counts as enough height. Triggers are ignored, and
  // one solid collider within MinHeightForGlide is enough to refuse.
  return std::all_of(hits.begin(), hits.end(),
                     [](const Engine::RaycastHit& h) { return h.collider && h.collider->IsTrigger(); });
}
