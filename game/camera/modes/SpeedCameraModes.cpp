/*
 * Follows a fast target, in flight or in a vehicle, falling back with speed and turning by itself
 * once the look input rests. The fixed step samples the target, settles the collision distance and
 * moves targetPos by a spring or a dead zone. PostUpdate then applies the look input, derives the
 * look-at point and places the camera. The shared steps call hooks such as SpringStep,
 * ActivationPitch and UpdateAutoReset, which the flight and vehicle modes fill in differently. The
 * rollback worked out while placing the camera feeds the next collision query.
 */
#include "game/camera/modes/SpeedCameraModes.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/math/Mathf.h"
#include "engine/core/math/Quaternion.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/camera/config/DefaultConfigs.h"
#include "game/camera/input/InputManager.h"
#include "game/camera/modes/FollowSteps.h"
#include "game/camera/utils/DebugDraw.h"
#include "game/foundation/managers/GameManager.h"
#include "game/foundation/utils/Math.h"
#include "game/foundation/utils/RingPrimitive.h"
#include "game/ui/controls/Controls.h"
#include "game/vehicles/Boat.h"
#include "game/vehicles/standins/CarDamage.h"

namespace Game::Character {

using namespace Engine;
using Utils::Math;

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// The angle from +z towards +x in radians: (1, 0, 0) gives half of pi, and a zero vector gives 0.
float Heading(Vector3 v) { return std::atan2(v.x, v.z); }

bool ResetPressed(Input::InputManager* inputs) {
  if (!inputs) return false;
  const Input::Input& slot = inputs->GetInput(Input::InputType::Reset);
  const bool* down = slot.Valid ? std::get_if<bool>(&slot.Value) : nullptr;
  return down && *down;
}

}  // namespace

// ---- shared

void SpeedFollowCameraMode::Init() {
  CameraMode::Init();
  Transform* target = Target.Get();
  if (target && LerpFromLastPos) targetPos = target->Position();
  if (Camera* camera = ViewCamera.Get()) camera->transform()->LookAt(cameraTarget);
  config = FindConfig();
  targetVelocity = Vector3::Zero();
  FollowSteps::BeginFollowing(*this);
  // A fresh filter seeded with zero makes each start begin at rest, so speed left over from an
  // earlier target cannot push the camera back.
  velocityFilter = Input::PositionFilter(10, 1);
  velocityFilter.Reset(Vector3::Zero());
  velocityFilter.AddSample(Vector3::Zero());
  resetTimeout = 0;
  Utils::DebugDraw::Enabled = true;
}

void SpeedFollowCameraMode::OnActivate() {
  if (Config* store = config.Get()) {
    store->SetCameraMode(DefaultConfiguration);
    // A flight that starts fast, before any look input, would otherwise turn at a rate of 0 forever.
    autoRotSpeed = store->GetFloat("AutoTurnMinSpeed");
  }
  activateTimeout = 1;
  targetVelocity = Vector3::Zero();
}

void SpeedFollowCameraMode::Reset() { activateTimeout = 1; }

Vector3 SpeedFollowCameraMode::GetOffsetPos() const {
  const Config* store = config.Get();
  if (!store || !store->IsVector3("TargetOffset")) return Vector3::Zero();
  return CameraRelative(store->GetVector3("TargetOffset"));
}

void SpeedFollowCameraMode::UpdateCollision() {
  if (const Config* store = config.Get())
    FollowSteps::UpdateCollision(*this, targetPos + GetOffsetPos(), store->GetFloat("Distance") + rollbackDistance);
}

void SpeedFollowCameraMode::FixedStepUpdate() {
  Transform* target = Target.Get();
  Config* store = config.Get();
  if (!target || !store) return;
  const float dt = Time::DeltaTime();
  targetFilter.AddSample(target->Position());
  UpdateCollision();
  // Must come before SpringStep: the vehicle mode measures its velocity against lastTargetPos
  // here, and its spring then overwrites that position.
  BeforeDeadZone();
  const Vector2 zone = store->GetVector2("DeadZone");
  // A zero zone means there is no free area, so the target is followed by the spring alone;
  // otherwise targetPos moves only when the target leaves the ellipse.
  if (zone == Vector2::Zero())
    SpringStep(dt);
  else
    FollowSteps::DeadZoneStep(*this, targetFilter.GetValue(), zone, store->GetFloat("Spring"), dt);
}

void SpeedFollowCameraMode::UpdateFOV() { ViewCamera->SetFieldOfView(config->GetFloat("FOV")); }

void SpeedFollowCameraMode::RotateCamera() {
  const float x = UI::Controls::GetAxis("Horizontal_R"), y = UI::Controls::GetAxis("Vertical_R");
  rotationInput = x * x + y * y > 0;
  // Counts the seconds since the last look input. UpdateAutoReset reads it to hold its own turn
  // back, and any input also drops the turn rate to its minimum, so the next automatic turn starts
  // gently.
  rotationInputTimeout += Time::DeltaTime();
  if (rotationInput) {
    rotationInputTimeout = 0;
    autoRotSpeed = config->GetFloat("AutoTurnMinSpeed");
  }
  Math::ToSpherical(ViewCamera->transform()->Forward(), rotX, rotY);
  rotY += y * config->GetFloat("RotationSpeedY");
  rotX += x * config->GetFloat("RotationSpeedX");
  const float pitch = -rotY * Mathf::Rad2Deg;
  const float high = config->GetFloat("RotationYMax"), low = config->GetFloat("RotationYMin");
  if (pitch > high) rotY = -high * Mathf::Deg2Rad;
  if (pitch < low) rotY = -low * Mathf::Deg2Rad;
}

void SpeedFollowCameraMode::UpdateDistance() {
  const Vector3 p = targetPos + GetOffsetPos();
  const Vector3 h = GetTargetHeadPos();
  // Slides the look-at point towards the head as space runs out: a fraction of 1 keeps the offset
  // point, and 0.25 moves it three quarters of the way to the head.
  cameraTarget = p + (h - p) * Clamp01(1 - currCollisionTargetDist);
}

void SpeedFollowCameraMode::UpdateDir() {
  activateTimeout -= Time::DeltaTime();
  // During the hold the angles just read from the look input are replaced by the target's heading
  // and the mode's own pitch.
  if (activateTimeout > 0) {
    if (const Transform* target = Target.Get()) rotX = Heading(target->Forward());
    rotY = ActivationPitch();
  }
  // May change rotX and rotY, so it has to run before the forward is built from them.
  UpdateAutoReset();
  Transform* t = ViewCamera->transform();
  const Vector3 forward = Math::ToCartesian(rotX, rotY);
  t->SetForward(forward);
  // The extra distance grows with the filtered speed but never exceeds Distance itself: with
  // Distance 6, SpeedRollback 0.01 and speed 30 it is 6 * 0.3 = 1.8, and from speed 100 on it
  // stays at 6.
  rollbackDistance =
      config->GetFloat("Distance") * Clamp01(config->GetFloat("SpeedRollback") * velocityFilter.GetValue().Magnitude());
  t->SetPosition(cameraTarget - forward * FollowSteps::ClearDistance(*this, forward, targetDistance));
  AfterDir();
}

void SpeedFollowCameraMode::PostUpdate() {
  if (!ViewCamera || !config) return;
  // Each frame with the button down restarts the short hold, so keeping it pressed keeps the view
  // lined up with the target.
  if (ResetPressed(InputManager.Get())) activateTimeout = 0.1f;
  UpdateFOV();
  RotateCamera();
  UpdateDistance();
  UpdateDir();
}

// ---- flight

Config* FlyCameraMode::FindConfig() { return GetComponent<FlyConfig>(); }

float FlyCameraMode::FlightPitch(Vector3 v) {
  // The look rotation's pitch comes in [0, 360); the same direction as a small signed angle.
  const float pitch = Quaternion::LookRotation(v).EulerAngles().x;
  // The remainder wraps the angle into half a turn either way: 350 degrees becomes about -6.109
  // radians and then 0.175, while 10 degrees gives -0.175.
  return std::remainder(-pitch * Mathf::Deg2Rad, 2 * Mathf::PI);
}

float FlyCameraMode::ActivationPitch() const { return FlightPitch(velocityFilter.GetValue()); }

void FlyCameraMode::Init() {
  SpeedFollowCameraMode::Init();
  // The flight store starts afresh on every flight.
  if (Config* store = config.Get()) store->Awake();
}

void FlyCameraMode::SpringStep(float dt) {
  targetPos = Vector3::SmoothDamp(targetPos, targetFilter.GetValue(), springVelocity, config->GetFloat("Spring"), dt);
}

void FlyCameraMode::GameUpdate() {
  CameraMode::GameUpdate();
  const Config* store = config.Get();
  Transform* target = Target.Get();
  // With neither spring nor dead zone there is nothing to smooth, so the follow point is put on
  // the target every frame instead of waiting for the fixed step.
  if (store && target && store->GetFloat("Spring") <= 0 && store->GetVector2("DeadZone") == Vector2::Zero())
    targetPos = target->Position();
  UpdateTargetDummy();
  const float dt = Time::DeltaTime();
  // A frame of zero length keeps the last velocity; dividing by it would put an infinite or
  // undefined value into the filter.
  if (dt > 0) {
    targetVelocity = (targetPos - lastTargetPos) / dt;
    velocityFilter.AddSample(targetVelocity);
  }
}

void FlyCameraMode::UpdateAutoReset() {
  if (!config->GetBool("AutoReset")) return;
  const float dt = Time::DeltaTime();
  resetTimeout -= dt;
  // The wait is refilled until the input has rested for 0.1 seconds, so a timeout of 2 starts the
  // turn about 2.1 seconds after the last input.
  if (rotationInputTimeout < 0.1f) resetTimeout = config->GetFloat("AutoResetTimeout");
  if (resetTimeout > 0) {
    autoCameraVelocityTurn = false;
    return;
  }
  resetTimeout = 0;
  float h = rotX;
  const float s = targetVelocity.Magnitude() * 3.6f;
  const float w = config->GetFloat("WhenRotateSpeed");
  const float minSpeed = config->GetFloat("AutoTurnMinSpeed");
  // Two thresholds keep the turn from flickering around one speed: with w at 30 it starts above 30
  // and then lasts until s falls to 3. Outside it h stays at the current heading, and only the
  // pitch is eased towards the flight path.
  if (s > w || (autoCameraVelocityTurn && s > 0.1f * w)) {
    h = Heading(targetVelocity);
    autoCameraVelocityTurn = true;
  } else {
    autoRotSpeed = minSpeed;
    if (s < 0.1f * w) autoCameraVelocityTurn = false;
  }
  const float g = FlightPitch(velocityFilter.GetValue());
  const Vector3 current = Math::ToCartesian(rotX, rotY);
  Quaternion q = Quaternion::FromToRotation(current, Math::ToCartesian(h, g));
  // A rotation under about 0.16 degrees counts as none, which also keeps a near-zero angle out of
  // the division below. The absolute value is needed because q and -q are the same rotation.
  const float a = std::fabs(Quaternion::Dot(q, Quaternion::Identity())) > 0.999999f
                      ? 0.0f
                      : Quaternion::Angle(Quaternion::Identity(), q);
  // The acceleration is a factor per frame: rate 5, factor 1.1, maximum 60 and 40 degrees to go
  // give 5.5. Once less angle is left than the rate, the rate stops growing.
  if (autoRotSpeed <= a)
    autoRotSpeed =
        std::min({autoRotSpeed * config->GetFloat("AutoTurnAcceleration"), config->GetFloat("AutoTurnMaxSpeed"), a});
  // Takes this frame's share of the turn: rate 30 over 0.02 seconds with 6 degrees left gives 0.1.
  // The cap of 1 prevents overshooting.
  if (a != 0) q = Quaternion::Slerp(Quaternion::Identity(), q, std::min(autoRotSpeed * dt / a, 1.0f));
  // The step's angle from its own terms: measured on the slerped rotation, a frame's turn at the
  // starting rate (0.1 degree) already reads as none and would hold the turn at that rate.
  if (std::min(autoRotSpeed * dt, a) < 1e-4f) autoRotSpeed = minSpeed;
  Math::ToSpherical(q * current, rotX, rotY);
}

// ---- vehicles

Config* VehicleCameraMode::FindConfig() { return GetComponent<CarConfig>(); }

float VehicleCameraMode::ActivationPitch() const { return -config->GetFloat("DefaultYRotation") * Mathf::Deg2Rad; }

Vector3 VehicleCameraMode::GetOffsetPos() const {
  const Config* store = config.Get();
  if (!store || !store->IsVector3("TargetOffset")) return Vector3::Zero();
  Vector3 extra = offset;
  // A bus brings its own camera offset, which replaces the mode's offset; either one is added to
  // the store's before the sum is turned by the camera.
  if (const Transform* target = Target.Get())
    if (const auto* damage = target->gameObject()->GetComponent<Vehicle::CarDamage>(); damage && damage->bus)
      extra = damage->camOffset;
  return CameraRelative(store->GetVector3("TargetOffset") + extra);
}

void VehicleCameraMode::BeforeDeadZone() {
  UpdateTargetDummy();
  UpdateTargetVelocity();
}

void VehicleCameraMode::UpdateTargetVelocity() {
  const Transform* target = Target.Get();
  const float dt = Time::DeltaTime();
  if (!target || !(dt > 0)) return;
  targetVelocity = (target->Position() - lastTargetPos) / dt;
  velocityFilter.AddSample(targetVelocity);
}

void VehicleCameraMode::SpringStep(float dt) {
  // Starts from lastTargetPos and stores the result there as well, so each step continues from the
  // previous one. Unlike in flight, the goal is the target's raw position, not the filtered one.
  targetPos = Vector3::SmoothDamp(lastTargetPos, Target->Position(), springVelocity, config->GetFloat("Spring"), dt);
  lastTargetPos = targetPos;
}

void VehicleCameraMode::UpdateAutoReset() {
  if (!config->GetBool("AutoReset")) return;
  resetTimeout -= Time::DeltaTime();
  if (rotationInputTimeout < 0.1f) {
    resetTimeout = 2.5f;
    return;
  }
  if (resetTimeout > 0) return;
  resetTimeout = 0;
  const float s = targetVelocity.Magnitude() * 3.6f;
  // Above s = 1 the rate rises in a straight line from 0.5 to the maximum at 50: with a maximum of
  // 2.5, s = 25.5 gives 0.5 * 2 + 0.5 = 1.5.
  if (s <= 1 && s <= config->GetFloat("WhenRotateSpeed"))
    autoRotSpeed = config->GetFloat("AutoTurnMinSpeed");
  else
    autoRotSpeed = Clamp01((s - 1) / 49) * (config->GetFloat("AutoTurnMaxSpeed") - 0.5f) + 0.5f;
  const Transform* target = Target.Get();
  if (!target) return;
  const Vector3 c = Math::ToCartesian(rotX, rotY);
  const Vector3 heading = target->Forward();
  // The heading comes from the vehicle but the height from the current view, so the vehicle's own
  // upward or downward tilt is not copied into y.
  Vector3 goal{heading.x, c.y, heading.z};
  goal = goal.Magnitude() < 1e-5f ? Vector3::Zero() : goal.Normalized();
  const Quaternion from = Quaternion::LookRotation(c), to = Quaternion::LookRotation(goal);
  const float angle = Quaternion::Angle(from, to);
  // Already lined up; going on would divide by zero.
  if (angle == 0) return;
  // The turn runs per frame on the fixed step's length, as the vehicle camera always has.
  const Quaternion turned = Quaternion::Slerp(from, to, std::min(autoRotSpeed * Time::FixedDeltaTime() / angle, 1.0f));
  Math::ToSpherical(turned * Vector3::Forward(), rotX, rotY);
}

void VehicleCameraMode::OnEnable() {
  auto* hub = Managers::GameManager::instance();
  const Transform* target = Target.Get();
  Vehicle::Boat* boat = target ? target->gameObject()->GetComponent<Vehicle::Boat>() : nullptr;
  auto show = [](const Ref<GameObject>& object, bool on) {
    if (GameObject* o = object.Get()) o->SetActive(on);
  };
  if (boat && boat->isBoat) {
    // The body is released to physics only while the player is driving this kind of target; the
    // collider and sensors below switch over regardless of that.
    if (hub && hub->playerIsDrivingBoat)
      if (auto* body = target->gameObject()->GetComponent<Rigidbody>()) body->SetIsKinematic(false);
    if (hub) {
      show(hub->boatCollider, true);
      show(hub->surfaceSensor, false);
    }
    show(boat->waterSensor, true);
    return;
  }
  if (hub) {
    show(hub->boatCollider, false);
    show(hub->surfaceSensor, true);
  }
  if (boat) show(boat->waterSensor, false);
}

void VehicleCameraMode::OnDisable() {
  const Transform* target = Target.Get();
  Vehicle::Boat* boat = target ? target->gameObject()->GetComponent<Vehicle::Boat>() : nullptr;
  // Undoes what OnEnable set up: a boat's body becomes kinematic again whether or not it was being
  // driven, and the sensors return to their state on land.
  if (boat && boat->isBoat)
    if (auto* body = target->gameObject()->GetComponent<Rigidbody>()) body->SetIsKinematic(true);
  if (auto* hub = Managers::GameManager::instance()) {
    hub->HandleBoatCollider(false);
    if (GameObject* sensor = hub->surfaceSensor.Get()) sensor->SetActive(true);
  }
  if (boat)
    if (GameObject* sensor = boat->waterSensor.Get()) sensor->SetActive(false);
}

}  // namespace Game::Character
