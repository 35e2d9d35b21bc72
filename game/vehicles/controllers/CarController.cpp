/*
 * Turns throttle and steering input into forces, wheel torques, gear changes, sound and lights for
 * the car it is currently lent to. Init binds it to a vehicle, collects the wheels and derives the
 * gear step from the top speed; DeInit brakes the car and hands over to the base class, at once or
 * after the getting-out animation. In between, Update turns the steered wheels and FixedUpdate
 * does the driving. FixedUpdate measures speed and sets isBraking first, because the brake
 * effects, gears and pitch read them, and ShiftGears sets the gearEffect that scales the pull
 * force afterwards.
 */
#include "game/vehicles/controllers/CarController.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/characters/player/Player.h"
#include "game/characters/player/PlayerInteractionsManager.h"
#include "game/characters/stats/StatsManager.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/ui/controls/Controls.h"
#include "game/vehicles/DrivableVehicle.h"
#include "game/vehicles/VehicleStatus.h"
#include "game/vehicles/controllers/SteeringWheels.h"
#include "game/vehicles/controllers/VehicleSpecific.h"
#include "game/vehicles/sound/VehicleSound.h"
#include "game/vehicles/standins/PointSoundManager.h"

namespace Game::Vehicle {

using Character::Stats::StatsList;
using Engine::Log;
using Engine::Time;
using Engine::Vector3;
using Engine::WheelCollider;
using GlobalComponent::PoolManager;

namespace {

constexpr float kScratchSeconds = 1;

// Without a hub or a player the stat is 0, which also makes the top speed and the pull force 0.
float PlayerStat(const VehicleController& controller, StatsList stat) {
  const Character::PlayerInteractionsManager* hub = controller.player.Get();
  const Character::Player* driver = hub ? hub->Player() : nullptr;
  return driver ? driver->stats.GetPlayerStat(stat) : 0.0f;
}

float MoveTowards(float current, float target, float fraction) {
  return current + (target - current) * std::clamp(fraction, 0.0f, 1.0f);
}

}  // namespace

// The layer numbers are static, so the first controller to wake resolves them for the others. A
// number that is no longer -1 is kept.
void CarController::Awake() {
  auto resolve = [](int& layer, const char* name) {
    if (layer == -1) layer = Engine::Layers::NameToLayer(name);
  };
  resolve(characterLayerNumber, "Character");
  resolve(smallDynamicLayerNumber, "SmallDynamic");
  resolve(terrainLayerNumber, "Terrain");
  resolve(staticObjectLayerNumber, "SimpleStaticObject");
  resolve(complexStaticObjectLayerNumber, "ComplexStaticObject");
  resolve(bigDynamicLayerNumber, "BigDynamic");
  resolve(defaultLayerNumber, "Default");
}

float CarController::Axis(const char* name) {
  const float onScreen = UI::Controls::GetAxis(name);
  return onScreen != 0 ? onScreen : Engine::Input::GetAxisRaw(name);
}

// ---- lending

void CarController::Init(Vehicle::DrivableVehicle* vehicle) {
  VehicleController::Init(vehicle);
  if (!vehicle) return;
  // The controller is pooled: a drive starts from rest as a new controller would, not in the gear,
  // pitch and brake state the last driver left it in.
  speed = 0;
  hitTimer = 0;
  currGear = 0;
  gearEffect = 1;
  shiftGearTimer = 0;
  averageSpeed = 0;
  reducePitch = false;
  isBraking = false;
  wheels.clear();
  steerWheels.clear();
  // The wheels belong to the car's body, not to this pooled controller, so they are collected anew
  // for each vehicle, inactive ones included.
  if (Engine::Rigidbody* body = MainRigidbody.Get()) {
    for (WheelCollider* wheel : body->GetComponentsInChildren<WheelCollider>(true)) wheels.emplace_back(wheel);
    if (auto* steering = body->GetComponentInChildren<SteeringWheels>(true)) steerWheels = steering->Wheels;
  }
  // StopVehicle leaves brake torque on the wheels when a drive ends; without this release the next
  // drive would start with the brakes on.
  for (auto& wheel : wheels) wheel->SetBrakeTorque(0);
  // The cast gives null when the specific part is not a CarSpecific. The car's own clips and the
  // starting pitch are then skipped, and later uses of carSpecific test for null.
  carSpecific = dynamic_cast<CarSpecific*>(VehicleSpecific.Get());
  vehicleStatus = vehicle->GetVehicleStatus();
  vehicleSound = vehicle->SoundsPrefab;
  if (CarSpecific* car = carSpecific.Get()) {
    if (VehicleSound* sounds = vehicleSound.Get()) {
      if (!car->EngineSounds.empty()) sounds->EngineSounds = car->EngineSounds;
      if (car->GearShiftSound) sounds->GearShiftSound = car->GearShiftSound;
    }
    if (Engine::AudioSource* brake = BrakeAudioSource.Get(); brake && car->BrakeSound) {
      brake->SetClip(car->BrakeSound);
      brake->SetLoop(true);
    }
    if (Engine::AudioSource* engine = EngineAudioSource.Get()) engine->SetPitch(StartPitch);
  }
  // The last gear takes 30% of the top speed and the other five share the rest equally. At 100
  // km/h the step is (100 - 30) / 5 = 14 km/h and the pause between shifts is 100 / (14 * 6),
  // about 1.19 s. That pause is the same for any positive top speed.
  const float maxSpeed = CalcMaxSpeed(false);
  if (maxSpeed > 0) {
    speedToNextGear = (maxSpeed - lastGearOverallPercentage * maxSpeed) / (GearsCount - 1);
    shiftGearTimeOut = maxSpeed / (speedToNextGear * GearsCount);
  } else {
    speedToNextGear = 0;
    shiftGearTimeOut = 0;
    Log::Error("{0}: the player's DrivingMaxSpeed stat is not configured, so the car has no top speed",
               vehicle->gameObject()->Name());
  }
  player = Character::PlayerInteractionsManager::Instance();
  // Set last, so FixedUpdate does no driving until the wheels and gear steps are ready.
  inited = true;
}

// The player's stat multiplies the vehicle's own limit, and reverse gets half: MaxSpeed 100 with a
// stat of 1.2 gives 120 km/h forwards and 60 backwards.
float CarController::CalcMaxSpeed(bool isReverse) const {
  const Vehicle::DrivableVehicle* body = DrivableVehicle.Get();
  const float top = (body ? body->MaxSpeed : 0) * PlayerStat(*this, StatsList::DrivingMaxSpeed);
  return isReverse ? top * 0.5f : top;
}

// Only motion along the car's nose counts, so a pure sideways slide reads as 0. Moving backwards
// at 10 m/s gives -36.
float CarController::CalcSpeedKmh() const {
  const Engine::Rigidbody* body = MainRigidbody.Get();
  return body ? Vector3::Dot(body->Velocity(), body->transform()->Forward()) * 3.6f : 0.0f;
}

// Missing wheels are skipped, and an empty list counts as grounded. EnabledToExit differs: it
// needs at least one existing wheel on the ground.
bool CarController::OnGround() const {
  return std::all_of(wheels.begin(), wheels.end(), [](const auto& w) { return !w || w->IsGrounded(); });
}

// ---- per frame

void CarController::Update() {
  if (!IsInitialized) return;
  const float steering = Axis(SteerAxeName);
  for (auto& wheel : steerWheels)
    if (wheel) wheel->SetSteerAngle(steering * SteerMaxAngle);
  if (hitTimer > -1) hitTimer -= 2 * Time::DeltaTime();
}

// ---- fixed step

void CarController::FixedUpdate() {
  VehicleController::FixedUpdate();
  if (!inited || !IsInitialized || drowning) return;
  const float dt = Time::DeltaTime();
  speed = CalcSpeedKmh();
  float throttle = Axis(ThrottleAxeName);
  const float steering = Axis(SteerAxeName);
  // Truncation makes anything under 1 km/h count as standing, so full reverse at 0.8 km/h pulls
  // away while at 5 km/h it brakes. This reads the throttle before a disabled engine zeroes it, so
  // braking still works with the engine off.
  isBraking = throttle * std::trunc(speed) < 0;
  BrakeEffect();
  if (!engineEnabled) throttle = 0;
  ShiftGears(throttle);
  ProceedEnginePitchSound(throttle);
  Engine::Rigidbody* body = MainRigidbody.Get();
  Vehicle::DrivableVehicle* vehicle = DrivableVehicle.Get();
  if (!body || !vehicle) return;
  // Above the top speed, for instance downhill, the block below would be skipped; a throttle
  // against the motion must still get through to slow the car.
  const bool opposes = (throttle < 0 && speed > 0) || (throttle > 0 && speed < 0);
  if (std::abs(speed) < CalcMaxSpeed(speed < 0) || opposes) {
    if (OnGround())
      body->AddRelativeForce(Vector3::Forward() * (throttle * PullForce * dt * gearEffect * vehicle->Acceleration *
                                                   PlayerStat(*this, StatsList::CarAcceleration)));
    const float count = static_cast<float>(std::max<std::size_t>(wheels.size(), 1));
    for (auto& wheel : wheels) {
      if (!wheel) continue;
      if (isBraking) {
        wheel->SetMotorTorque(0);
        wheel->SetBrakeTorque(PullForce);
      } else {
        // The torque is split over the wheels: full throttle with a 0.02 s step and four wheels
        // gives 0.02 * 30000 / 4 = 150 each.
        wheel->SetMotorTorque(dt * throttle * EngineTorque / count);
        wheel->SetBrakeTorque(0);
      }
    }
  }
  // The sign flips in reverse so that the tail swings to the side the wheels are steered to.
  body->AddRelativeTorque(Vector3::Up() * (steering * (speed >= 0 ? 1.0f : -1.0f) * RotateForce * dt));
  vehicle->ApplyStabilization(StabilizationForce * dt);
}

// Moves at most one gear per call, then waits out shiftGearTimeOut. An upshift halves the pull
// through gearEffect, which stays near 0.5 during the wait because the early return also skips its
// recovery on the last line.
void CarController::ShiftGears(float throttle) {
  shiftGearTimer -= Time::DeltaTime();
  if (shiftGearTimer > 0) return;
  if (!HasGears()) return;
  if (std::abs(throttle) < 0.2f || std::abs(speed) < 0.1f) return;
  float rate = 1;
  if (speed <= 0 && currGear != 0) {
    currGear = 0;
    shiftGearTimer = shiftGearTimeOut;
  } else {
    const float gear = static_cast<float>(currGear);
    rate = 1 - 0.5f * (gear / GearsCount + (speed - speedToNextGear * (gear - 1)) / speedToNextGear);
    // Shifting up and down use different speeds, so the gear does not flutter at a boundary. With
    // a 14 km/h step, gear 2 becomes 3 above 28 km/h, but gear 3 drops back only below 21.
    if (speed > speedToNextGear && currGear <= GearsCount - 1 && speed > speedToNextGear * gear) {
      ++currGear;
      gearEffect = 0.5f;
      shiftGearTimer = shiftGearTimeOut;
    } else if (currGear >= 2 && speed + 0.5f * speedToNextGear < speedToNextGear * (gear - 1)) {
      --currGear;
      shiftGearTimer = shiftGearTimeOut;
    }
  }
  gearEffect += (1 - gearEffect) * std::clamp(std::abs(rate) * Time::DeltaTime(), 0.0f, 1.0f);
}

void CarController::ProceedEnginePitchSound(float throttle) {
  Engine::AudioSource* engine = EngineAudioSource.Get();
  if (!MainRigidbody || !engine || !HasGears()) return;
  const float dt = Time::DeltaTime();
  averageSpeed = MoveTowards(averageSpeed, speed, dt);
  const float o = carSpecific ? carSpecific->PitchOffset : 0.0f;
  float target, lowest, highest;
  // From gear 2 up the pitch follows the share of the gear's speed range in use: 35 km/h in gear 3
  // with a 14 km/h step and no offset gives 35 / 42, about 0.83. Below that it rises from the
  // lowest pitch, so 7 km/h gives 0.4 + 0.4 * 0.5 = 0.6.
  if (currGear >= 2) {
    target = averageSpeed / (speedToNextGear * static_cast<float>(currGear)) + o;
    lowest = o + 0.45f;
    highest = o + 2;
  } else {
    lowest = o + 0.4f;
    highest = o + 1.5f;
    target = lowest + lowest * (std::abs(averageSpeed) / speedToNextGear + o);
  }
  // Remembers whether the pitch was already falling. When the throttle returns, the pitch then
  // glides to its target and reducePitch clears only within 0.01 of it, which avoids an audible
  // jump.
  const bool wasReducing = reducePitch;
  bool justSet = false;
  if (std::abs(throttle) < 0.1f) {
    justSet = true;
    reducePitch = true;
  }
  ProceedEngineSound(currGear);
  float pitch = engine->Pitch();
  if (isBraking) {
    reducePitch = true;
    pitch = MoveTowards(pitch, lowest, 5 * dt);
  } else if (wasReducing && !justSet) {
    pitch = std::clamp(MoveTowards(pitch, target, 5 * dt), lowest, highest);
    if (std::abs(pitch - target) < 0.01f) reducePitch = false;
  } else if (reducePitch) {
    pitch = MoveTowards(pitch, lowest, 5 * dt);
  } else if (OnGround()) {
    pitch = std::clamp(target, lowest, highest);
  } else {
    pitch = MoveTowards(pitch, highest * 0.5f, highest * dt);
  }
  engine->SetPitch(pitch);
}

void CarController::ProceedEngineSound(int id) {
  Engine::AudioSource* engine = EngineAudioSource.Get();
  const VehicleSound* sounds = vehicleSound.Get();
  if (!engine || !sounds || sounds->EngineSounds.empty()) return;
  // Gears beyond the last clip reuse it: with three clips, gear 5 plays index 2. The shift sound
  // is tied to a change of clip, so gears that share one change without it.
  const auto index = static_cast<std::size_t>(std::clamp(id, 0, static_cast<int>(sounds->EngineSounds.size()) - 1));
  const std::shared_ptr<Engine::AudioClip>& clip = sounds->EngineSounds[index];
  if (engine->Clip() != clip) {
    if (auto* points = GlobalComponent::PointSoundManager::Instance())
      points->PlaySoundAtPoint(transform()->Position(), sounds->GearShiftSound, 1);
    engine->SetClip(clip);
  }
  if (!engine->IsPlaying()) engine->Play();
}

void CarController::BrakeEffect() {
  CarSpecific* car = carSpecific.Get();
  if (!car || car->Taillights.empty()) return;
  if (Engine::AudioSource* brake = BrakeAudioSource.Get()) {
    // Acts only when the sound and the braking state disagree. The squeal needs more than one gear
    // step of speed to start, but once playing it goes on as the car slows, until braking ends or
    // a wheel leaves the ground.
    if (isBraking != brake->IsPlaying()) {
      if (isBraking && std::abs(speed) > speedToNextGear)
        brake->Play();
      else
        brake->Stop();
    }
    if (!OnGround()) brake->Stop();
  }
  // The first light stands for the whole set, so the lights are switched only when the braking
  // state changes.
  Engine::GameObject* first = car->Taillights.front().Get();
  if (first && first->ActiveSelf() != isBraking)
    for (auto& light : car->Taillights)
      if (light) light->SetActive(isBraking);
}

void CarController::Particles(const Engine::Collision& collision) {
  if (collision.ContactCount() == 0 || !ScratchParticles) return;
  const Engine::ContactPoint contact = collision.GetContact(0);
  const Vector3 n = contact.normal;
  const Vector3 v = collision.RelativeVelocity();
  // The unit direction of the sliding part of the impact. Sparks need a slide faster than 3 that
  // also makes up over 0.7 of the whole speed: 8 along and 2 into the surface gives 0.97 and
  // passes, while 4 along and 6 into it gives 0.55 and does not.
  const Vector3 t = (v - n * Vector3::Dot(v, n)).Normalized();
  if (std::abs(Vector3::Dot(t, v)) <= minScratchVelocity || Vector3::Dot(t, v.Normalized()) <= normalizedImpactAngle)
    return;
  PoolManager& pool = PoolManager::Instance();
  Engine::GameObject* sparks =
      pool.GetFromPool(ScratchParticles.Get(), contact.point, Engine::Quaternion::LookRotation(t + v));
  if (sparks) pool.ReturnToPoolWithDelay(sparks, kScratchSeconds);
}

void CarController::OnHit(Vector3 point) {
  if (auto* points = GlobalComponent::PointSoundManager::Instance())
    points->PlaySoundAtPoint(point, GlobalComponent::TypeOfSound::CarHit);
  Log::Debug("CarController: sparks at ({0:.1f}, {1:.1f}, {2:.1f})", point.x, point.y, point.z);
}

// Only inMoment kills the velocity at once. DeInit passes false, so a car left while moving rolls
// on against its brakes.
void CarController::StopVehicle(bool inMoment) {
  if (inMoment)
    if (Engine::Rigidbody* body = MainRigidbody.Get()) body->SetVelocity(Vector3::Zero());
  for (auto& wheel : wheels)
    if (wheel) wheel->SetBrakeTorque(BrakeTorque);
  if (VehicleStatus* status = vehicleStatus.Get())
    if (Engine::Collider* main = status->MainCollider.Get()) main->SetSharedMaterial(standartFrictionMaterial);
}

bool CarController::EnabledToExit() {
  return std::any_of(wheels.begin(), wheels.end(), [](const auto& w) { return w && w->IsGrounded(); });
}

void CarController::Drowning() {
  if (!inited) return;
  DisableEngine();
  if (Engine::AudioSource* engine = EngineAudioSource.Get()) engine->Stop();
  for (auto& wheel : wheels)
    if (wheel) wheel->SetBrakeTorque(BrakeTorque);
}

void CarController::Animate(Vehicle::DrivableVehicle* vehicle) {
  carSpecific = dynamic_cast<CarSpecific*>(VehicleSpecific.Get());
  CarSpecific* car = carSpecific.Get();
  if (!car || !car->CarAnimator || !vehicle || !vehicle->AnimateGetInOut) return;
  car->CarAnimator->SetBool(CarSpecific::EnterInCarAnimatorBool, true);
  car->CarAnimator->SetTrigger(CarSpecific::LeftDoorOpenTrigger);
}

// ---- returning

void CarController::DeInit(std::function<void()> callbackAfterDeInit) {
  // Must come before the wheels are cleared, since it brakes through that list.
  StopVehicle(false);
  if (Engine::AudioSource* engine = EngineAudioSource.Get()) engine->Stop();
  wheels.clear();
  IsInitialized = false;
  engineEnabled = true;
  const Vehicle::DrivableVehicle* vehicle = DrivableVehicle.Get();
  CarSpecific* car = carSpecific.Get();
  // The base release waits for the getting-out animation. IsInitialized is already false, so
  // neither update drives the car meanwhile.
  if (car && car->CarAnimator && vehicle && vehicle->AnimateGetInOut) {
    car->CarAnimator->SetBool(CarSpecific::EnterInCarAnimatorBool, false);
    car->CarAnimator->SetTrigger(CarSpecific::LeftDoorOpenTrigger);
    deInitAction = std::move(callbackAfterDeInit);
    Invoke("DeferredDeInit", car->GetOutAnimationTime, [this] { DeferredDeInit(); });
  } else {
    VehicleController::DeInit(std::move(callbackAfterDeInit));
  }
  inited = false;
}

// A moved-from function has an unspecified state, so the field is cleared explicitly before the
// callback is passed on.
void CarController::DeferredDeInit() {
  std::function<void()> callback = std::move(deInitAction);
  deInitAction = nullptr;
  VehicleController::DeInit(std::move(callback));
}

}  // namespace Game::Vehicle
