/*
 * Takes the player into and out of vehicles and keeps the flags that tell how far this has got.
 * GetInVehicleFun tests whether entry is possible, then either seats the player at once or gives
 * the player an entry point to walk to; both ways lead to InteractionWithVehicle and SeatPlayer.
 * GetOutFromVehicle runs the exit of the vehicle's kind and then resets camera, controls, buttons
 * and flags, and DieInCar builds on it. Nearly all of this works on LastDrivableVehicle, which
 * must be set beforehand.
 */
#include "game/characters/player/PlayerInteractionsManager.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/ads/RewardedVideoCheck.h"
#include "game/camera/CameraManager.h"
#include "game/camera/modes/CameraMode.h"
#include "game/characters/movement/AnimationController.h"
#include "game/characters/player/Player.h"
#include "game/characters/player/PlayerDieManager.h"
#include "game/characters/player/PlayerManager.h"
#include "game/characters/sensors/WaterSensor.h"
#include "game/foundation/managers/GameManager.h"
#include "game/missions/events/GameEventManager.h"
#include "game/ui/controls/Controls.h"
#include "game/vehicles/Boat.h"
#include "game/vehicles/DrivableVehicle.h"
#include "game/vehicles/controllers/SimpleWheelController.h"
#include "game/vehicles/controllers/VehicleController.h"
#include "game/vehicles/standins/VehicleKinds.h"
#include "game/vehicles/standins/VehicleStandIns.h"
#include "game/weapons/SuperKick.h"

namespace Game::Character {

using Engine::Log;
using Engine::Quaternion;
using Engine::Transform;
using Engine::Vector3;
using Vehicle::DrivableVehicle;
using Vehicle::VehicleType;

namespace {

using Registry = Engine::SceneSingleton<PlayerInteractionsManager>;

bool HasBoat(const DrivableVehicle* v) { return v->GetComponent<Vehicle::Boat>() != nullptr; }

// The component alone is not enough here; its flag must be set too. A vehicle with the component
// but without the flag passes the entry checks as HasBoat, yet is still walked to like a car or
// motorbike.
bool IsBoat(const DrivableVehicle* v) {
  const auto* boat = v->GetComponent<Vehicle::Boat>();
  return boat && boat->isBoat;
}

// A vehicle without a main body counts as standing still.
float SpeedOf(DrivableVehicle* v) {
  const Engine::Rigidbody* body = v->GetMainRigidbody();
  return body ? body->Velocity().Magnitude() : 0;
}

// The list may hold fewer points than the caller asks for, so the index is checked and a missing
// point gives null.
Transform* EntryPoint(const DrivableVehicle* v, std::size_t index) {
  const auto& points = v->VehiclePoints.EnterFromPositions;
  return index < points.size() ? points[index].Get() : nullptr;
}

// The camera's start mode with its "Default" parameters.
void CameraToStartMode() {
  CameraManager* cams = CameraManager::Instance();
  if (!cams) return;
  if (CameraMode* start = cams->ActivateModeOnStart.Get()) {
    cams->SetMode(start);
    start->SetCameraConfigMode("Default");
  }
}

void CameraTargetsPlayer(Player* p) {
  if (CameraManager* cams = CameraManager::Instance()) cams->SetCameraTarget(p->OnFootCameraTarget());
}

// The walk to a door: the player's own step walks it there and then calls the shared get-in.
void WalkTo(Player* p, Transform* point) {
  p->MoveToCar = true;
  p->CarToMove = point;
}

void ZeroRoll(Transform* t) {
  // Pitch and heading stay: angles of (10, 90, 35) become (10, 90, 0).
  const Vector3 e = t->EulerAngles();
  t->SetRotation(Quaternion::Euler(e.x, e.y, 0));
}

void FreezeRoll(DrivableVehicle* v, bool freeze) {
  Engine::Rigidbody* body = v->GetMainRigidbody();
  if (!body) return;
  using Engine::RigidbodyConstraints;
  // Freezing adds to the constraints already set, while releasing clears all constraints of the
  // body and not just the roll.
  body->SetConstraints(freeze ? body->Constraints() | RigidbodyConstraints::FreezeRotationZ
                              : RigidbodyConstraints::None);
}

}  // namespace

PlayerInteractionsManager* PlayerInteractionsManager::Instance() { return Registry::Find(); }

// ---- properties

Player* PlayerInteractionsManager::Player() const {
  const PlayerManager* players = PlayerManager::Instance();
  return players ? players->CurrentPlayer() : nullptr;
}

::AnimationController* PlayerInteractionsManager::animationController() const {
  // The player manager's controller comes first, and the player's own component is the fallback.
  // The result can be null, so callers check it.
  if (const PlayerManager* players = PlayerManager::Instance())
    if (::AnimationController* ac = players->CurrentAnimationController()) return ac;
  Character::Player* p = Player();
  return p ? p->GetComponent<::AnimationController>() : nullptr;
}

bool PlayerInteractionsManager::InteractionsAllowed() const {
  const PlayerManager* players = PlayerManager::Instance();
  // A missing player manager does not block anything. The nearest-vehicle scan and
  // InteractionWithVehicle both ask this, so a seat can still be refused after the walk if a
  // recharge began on the way.
  return !GlobalComponent::GameEventManager::MassacreTaskActive() && !(players && players->WeaponIsRecharging());
}

bool PlayerInteractionsManager::IsAbleToInteractWithVehicle() const {
  DrivableVehicle* v = LastDrivableVehicle.Get();
  return v && v->IsAbleToEnter();
}

bool PlayerInteractionsManager::IsPossibleGetOut() const {
  const ::AnimationController* ac = animationController();
  // SeatPlayer raises MovePlayerToVehicle, so getting out is refused until that flag has been
  // lowered again, and also while the seat blend runs.
  return LastDrivableVehicle && !(ac && ac->tweakStart) && inVehicle && !MovePlayerToVehicle;
}

bool PlayerInteractionsManager::IsReplaceOnRagdollAfterAnimation() const {
  const DrivableVehicle* v = LastDrivableVehicle.Get();
  return v && v->GetVehicleType() == VehicleType::Motorbike;
}

bool PlayerInteractionsManager::IsDrivingAVehicle() const {
  const DrivableVehicle* v = LastDrivableVehicle.Get();
  // Judged by the vehicle having a controller, not by inVehicle.
  return v && v->controller;
}

Vector3 PlayerInteractionsManager::GetPlayerPosition() const {
  // The vehicle's position stands for a driving player. With a ragdoll, the hips tell where the
  // body lies, since the player's own transform need not follow it. Without a player the result is
  // the origin.
  if (IsDrivingAVehicle()) return LastDrivableVehicle->transform()->Position();
  Character::Player* p = Player();
  if (!p) return Vector3::Zero();
  if (p->CurrentRagdoll())
    if (Transform* hips = p->GetRagdollHips()) return hips->Position();
  return p->transform()->Position();
}

// ---- getting in

void PlayerInteractionsManager::GetIntoVehicle() {
  DrivableVehicle* v = LastDrivableVehicle.Get();
  auto* check = v ? v->GetComponent<Ads::RewardedVideoCheck>() : nullptr;
  // A vehicle without a check, or with its flag already set, is entered directly. Otherwise the
  // first call sets the flag and hands over to the game manager, and the next call for the same
  // vehicle goes straight in.
  if (!check || check->rewardedVideoBool) {
    Log::Info("Non Rewarded vehicle");
    GetInVehicleFun();
    return;
  }
  Log::Info("Rewarded vehicle");
  check->rewardedVideoBool = true;
  if (Managers::GameManager* game = Managers::GameManager::instance()) game->GetInSpecialVehicle();
}

void PlayerInteractionsManager::GetInVehicleFun() {
  DrivableVehicle* v = LastDrivableVehicle.Get();
  if (!v) return;
  // A vehicle with a boat part skips all these conditions, so a player who is off the ground can
  // still board it.
  if (!HasBoat(v)) {
    const ::AnimationController* ac = animationController();
    const Character::Player* p = Player();
    // The conditions are stored first so that a refusal can log every one of them. A missing
    // animation controller counts as off the ground and a missing player as inactive, so either
    // one refuses entry.
    const bool tweak = ac && ac->tweakStart;
    const bool unable = !v->IsAbleToEnter();
    const bool kick = Weapons::SuperKick::isInKickState;
    const bool offGround = !(ac && ac->AnimOnGround);
    const bool playerOff = !(p && p->IsActiveAndEnabled());
    if (tweak || inVehicle || MovePlayerToVehicle || unable || kick || offGround || playerOff) {
      Log::Info("LastDrivableVehicle {0}", v->gameObject()->Name());
      Log::Info("animationController.tweakStart {0}", tweak);
      Log::Info("inVehicle {0}", inVehicle);
      Log::Info("MovePlayerToVehicle {0}", MovePlayerToVehicle);
      Log::Info("!LastDrivableVehicle.IsAbleToEnter() {0}", unable);
      Log::Info("SuperKick.isInKickState {0}", kick);
      Log::Info("!animationController.AnimOnGround {0}", offGround);
      Log::Info("!Player.isActiveAndEnabled {0}", playerOff);
      return;
    }
  }
  switch (v->GetVehicleType()) {
    case VehicleType::Car:
      // Get-out triggers still pending from an earlier exit are dropped, so that they cannot play
      // during the new entry.
      if (Engine::Rigidbody* body = rb.Get())
        if (auto* animator = body->GetComponent<Engine::Animator>()) {
          animator->ResetTrigger("GetOut1");
          animator->ResetTrigger("GetOut");
        }
      // A boat is boarded on the spot: no walk to a door, and so no obstacle for the walk.
      if (IsBoat(v)) {
        InteractionWithVehicle();
      } else {
        GetInOutCar(true);
        AddObstacle(v);
      }
      break;
    case VehicleType::Motorbike:
      if (IsBoat(v)) {
        InteractionWithVehicle();
      } else {
        Log::Info("{0}", v->gameObject()->Name());
        GetInOutMoto(true, false);
        AddObstacle(v);
      }
      break;
    case VehicleType::Bicycle:
      GetInOutBike(true);
      AddObstacle(v);
      break;
    case VehicleType::Tank:
      GetInOutTank(true);
      break;
    case VehicleType::Copter:
      // A helicopter in the water cannot be entered. One without a water sensor is treated as dry.
      if (const WaterSensor* water = v->WaterSensor.Get(); water && water->InWater()) break;
      GetInOutHelicopter(true);
      AddObstacle(v);
      break;
    case VehicleType::Mech:
      GetInOutMech(true);
      break;
    default:
      break;
  }
}

void PlayerInteractionsManager::InteractionWithVehicle() {
  // Asked again here because this may run some time after the button was pressed, at the end of
  // the walk.
  if (!InteractionsAllowed()) {
    Log::Info("Interaction not allowed");
    return;
  }
  DrivableVehicle* v = LastDrivableVehicle.Get();
  if (!v) return;
  if (v->GetComponent<Vehicle::AnimalSpecific>()) {
    AnimalInteraction();
    return;
  }
  // Obstacles put up for the walk come down before the player takes the seat.
  RemoveObstacles();
  Log::Info("Interaction allowed");
  SeatPlayer(v);
}

void PlayerInteractionsManager::AnimalInteraction() {
  DrivableVehicle* v = LastDrivableVehicle.Get();
  if (!v) return;
  // The animal triggers of the movement controller come with riding.
  RemoveObstacles();
  Log::Info("Interaction allowed with animal");
  SeatPlayer(v);
}

void PlayerInteractionsManager::SeatPlayer(DrivableVehicle* v) {
  Character::Player* p = Player();
  if (!p) return;
  Vehicle::DummyDriver* dummy = v->GetComponentInChildren<Vehicle::DummyDriver>(true);
  // Entry is forced only against a dummy driver who is alive and still in place; an empty vehicle
  // or a dead driver gives false. It is worked out before the steps below, which pass it on to the
  // player and the dummy.
  forceEnter = dummy && !dummy->DriverDead && dummy->HaveDriver();
  // No radio in the city yet: a vehicle with one has nothing to switch on.
  MovePlayerToVehicle = true;
  v->Drive(p);
  skeletonOfCharacter = p->GetMetarig();
  characterHips = p->GetHips();
  driverHips = GetDriverHips(v);
  // The player now moves with the vehicle. InstantExitVehicle relies on this parent to find the
  // vehicle again.
  p->transform()->SetParent(v->transform());
  p->GetInOutVehicle(true, forceEnter, v, false);
  if (Vehicle::VehicleController* controller = v->controller.Get()) controller->Animate(v);
  ClearNearestVehicle();
  SwitchInOutVehicleButtons(false, true, true);
  if (dummy) dummy->InitOutOfVehicle(forceEnter, p, v->GetVehicleType() == VehicleType::Motorbike);
  // Stops the periodic scan, which runs only while this is false and would otherwise replace
  // LastDrivableVehicle during the ride.
  inVehicle = true;
  GetInVehicleEvent();
}

void PlayerInteractionsManager::GetInVehicleEvent() {
  DrivableVehicle* v = LastDrivableVehicle.Get();
  if (!v) return;
  switch (v->GetVehicleType()) {
    case VehicleType::Car: {
      Log::Info("GetInto{0}", v->carName);
      // The mark is taken from all listed police cars first and then given to the car just
      // entered. The other order would clear it again when that car is in the list.
      if (const Managers::GameManager* game = Managers::GameManager::instance())
        for (const auto& police : game->policeVehicles)
          if (const Engine::GameObject* car = police.Get())
            if (auto* siren = car->GetComponentInChildren<Vehicle::PoliceSiren>(true)) siren->playerIsdDriving = false;
      if (auto* siren = v->GetComponentInChildren<Vehicle::PoliceSiren>(true)) siren->playerIsdDriving = true;
      break;
    }
    case VehicleType::Motorbike:
    case VehicleType::Bicycle:
    case VehicleType::Tank:
      Log::Info("GetInto{0}", v->carName);
      break;
    case VehicleType::Copter:
      if (const WaterSensor* water = v->WaterSensor.Get(); !water || !water->InWater())
        Log::Info("GetInto{0}", v->carName);
      break;
    default:
      break;
  }
}

// ---- the kinds

void PlayerInteractionsManager::GetInOutCar(bool isIn) { GetInOutCar(isIn, false); }

void PlayerInteractionsManager::GetInOutCar(bool isIn, bool dying) {
  DrivableVehicle* v = LastDrivableVehicle.Get();
  Character::Player* p = Player();
  if (!v || !p) return;
  if (isIn) {
    Vector3 offset;
    // A blocked door cannot be walked to, so the player is seated directly. Only the answer
    // matters here; the offset is not used.
    if (v->IsDoorBlockedOffset(p->BlockedLayerMask, p->transform(), offset, true)) {
      InteractionWithVehicle();
      return;
    }
    WalkTo(p, EntryPoint(v, 0));
    skeletonOfCharacter = p->GetMetarig();
    // How long SeatBlend runs before the player counts as seated.
    tweakTimeOut = 1;
    return;
  }
  Vehicle::VehicleController* controller = v->controller.Get();
  const bool crash = controller && !controller->EnabledToExit();
  // A jump needs enough speed, a vehicle with an exit animation and a living player. It returns
  // before StopVehicle, which only the ordinary exit calls.
  if (!dying && SpeedOf(v) >= DropFromSpeedCar && v->HasExitAnimation()) {
    ResetCharacterHipsParent();
    p->JumpOutFromVehicle(true, JumpOutFromCarAnimationLenght, true, false, false, false, v);
    return;
  }
  if (controller) controller->StopVehicle(true);
  ResetCharacterHipsParent();
  p->GetInOutVehicle(false, false, v, crash);
  p->ResetRotation();
}

void PlayerInteractionsManager::GetInOutBike(bool isIn) {
  DrivableVehicle* v = LastDrivableVehicle.Get();
  Character::Player* p = Player();
  if (!v || !p) return;
  if (isIn) {
    // The bike is set upright and held there, so that it does not tip over while the player walks
    // up to it.
    ZeroRoll(v->transform());
    FreezeRoll(v, true);
    WalkTo(p, EntryPoint(v, 0));
    tweakTimeOut = 1;
    return;
  }
  ResetCharacterHipsParent();
  SwitchSkeletons(false, true);
  p->GetInOutVehicle(false, false, v, false);
}

void PlayerInteractionsManager::GetInOutMoto(bool isIn, bool isRagdoll) { GetInOutMoto(isIn, isRagdoll, false); }

void PlayerInteractionsManager::GetInOutMoto(bool isIn, bool isRagdoll, bool dying) {
  DrivableVehicle* v = LastDrivableVehicle.Get();
  Character::Player* p = Player();
  if (!v || !p) return;
  Transform* t = v->transform();
  if (isIn) {
    // The dot product is the cosine of the tilt, so 0.2 is about 78 degrees. A bike on its side
    // gives 0 and is lifted one unit to have room to turn upright; one leaning 45 degrees gives
    // 0.71 and stays where it is.
    if (Vector3::Dot(t->Up(), Vector3::Up()) <= 0.2f) t->SetPosition(t->Position() + Vector3::Up());
    for (auto* wheel : v->GetComponentsInChildren<Vehicle::SimpleWheelController>(true)) wheel->ResetWheelCollider();
    Vector3 ahead = t->Forward();
    // Dropping the height keeps the heading and removes pitch and roll: a forward of (0.6, 0.8, 0)
    // ends as (1, 0, 0). A bike pointing straight up or down leaves almost no length to normalize,
    // so its rotation is not changed.
    ahead.y = 0;
    if (ahead.SqrMagnitude() > 1e-6f) t->SetRotation(Quaternion::LookRotation(ahead.Normalized()));
    FreezeRoll(v, true);
    if (Engine::Rigidbody* body = v->GetMainRigidbody()) body->SetVelocity(Vector3::Zero());
    // Entry point 0 belongs to the left side and 1 to the other, so the player walks to the nearer
    // side.
    WalkTo(p, EntryPoint(v, v->PointOnTheLeft(p->transform()->Position()) ? 0 : 1));
    tweakTimeOut = 1;
    return;
  }
  // A death rides off as a fall: the dying ending makes the ragdoll.
  const bool ragdoll = isRagdoll || dying;
  const float speed = SpeedOf(v);
  // Only a fast exit that is not already a fall becomes a jump. The jump's third argument tells
  // whether the speed also reaches the higher DropFromSpeedFastMoto.
  if (speed >= DropFromSpeedMoto && !ragdoll) {
    p->transform()->SetParent(nullptr);
    ResetCharacterHipsParent();
    p->ResetRotation();
    p->JumpOutFromVehicle(true, JumpOutFromMotoAnimationLenght, speed >= DropFromSpeedFastMoto, false, false, false, v);
    // The hold set on getting in is released, so the abandoned bike is free to fall over.
    FreezeRoll(v, false);
    return;
  }
  ResetCharacterHipsParent();
  p->ResetRotation();
  v->StopVehicle();
  p->GetInOutVehicle(false, false, v, ragdoll);
}

void PlayerInteractionsManager::GetInOutTank(bool isIn) {
  DrivableVehicle* v = LastDrivableVehicle.Get();
  Character::Player* p = Player();
  if (!v || !p) return;
  Engine::GameObject* model = p->rootModel.Get();
  if (isIn) {
    if (model) model->SetActive(false);
    InteractionWithVehicle();
    return;
  }
  ResetCharacterHipsParent();
  // Undoes the hiding done on entry.
  if (model) model->SetActive(true);
  p->GetInOutVehicle(false, false, v, false);
}

void PlayerInteractionsManager::GetInOutMech(bool isIn) {
  // A mech shares both ways with the tank; only the reset of the camera parameters on leaving is
  // its own.
  GetInOutTank(isIn);
  if (isIn) return;
  if (CameraManager* cams = CameraManager::Instance())
    if (CameraMode* mode = cams->GetCurrentCameraMode()) mode->SetCameraConfigMode("Default");
}

void PlayerInteractionsManager::GetInOutHelicopter(bool isIn) { GetInOutHelicopter(isIn, false); }

void PlayerInteractionsManager::GetInOutHelicopter(bool isIn, bool dying) {
  DrivableVehicle* v = LastDrivableVehicle.Get();
  Character::Player* p = Player();
  if (!v || !p) return;
  if (isIn) {
    ZeroRoll(v->transform());
    WalkTo(p, EntryPoint(v, 0));
    // Three times the blend of a car or bike.
    tweakTimeOut = 3;
    return;
  }
  ResetCharacterHipsParent();
  // Anything that is no helicopter counts as in the air.
  const auto* copter = dynamic_cast<const Vehicle::DrivableHelicopter*>(v);
  // On the ground, or when dying, the player leaves in the ordinary way; otherwise it is a jump
  // from the air.
  if (dying || (copter && copter->IsGrounded())) {
    p->GetInOutVehicle(false, false, v, false);
    return;
  }
  p->JumpOutFromVehicle(true, JumpOutFromHelicopterAnimationLenght, false, false, true, true, v);
}

// An animal is approached like a helicopter, levelled first and with the same longer blend.
void PlayerInteractionsManager::GetInAnimal(bool isIn) { GetInOutHelicopter(isIn); }

// ---- getting out

void PlayerInteractionsManager::GetOutFromVehicle(bool isRaggdol) { GetOutFromVehicle(isRaggdol, false); }

void PlayerInteractionsManager::GetOutFromVehicle(bool isRaggdol, bool dying) {
  // This also proves that LastDrivableVehicle is set, which is why v is used below without a null
  // check.
  if (!IsPossibleGetOut()) return;
  DrivableVehicle* v = LastDrivableVehicle.Get();
  Character::Player* p = Player();
  if (!p) return;
  const VehicleType kind = v->GetVehicleType();
  // Deep water overrides the kind: every vehicle is left in the same way, with the last argument
  // true as for a motorbike fall.
  if (v->DeepInWater) {
    p->transform()->SetParent(nullptr);
    ResetCharacterHipsParent();
    // A tank or mech hides the model on entry, and their own exits, which would show it again, are
    // not run here.
    if (Engine::GameObject* model = p->rootModel.Get()) model->SetActive(true);
    p->GetInOutVehicle(false, false, v, true);
    p->ResetRotation();
  } else {
    if (kind != VehicleType::Mech) Log::Info("GetOutTo{0}", v->carName);
    switch (kind) {
      case VehicleType::Car:
        GetInOutCar(false, dying);
        break;
      case VehicleType::Motorbike:
        GetInOutMoto(false, isRaggdol, dying);
        break;
      case VehicleType::Bicycle:
        GetInOutBike(false);
        break;
      case VehicleType::Tank:
        GetInOutTank(false);
        break;
      case VehicleType::Copter:
        GetInOutHelicopter(false, dying);
        break;
      case VehicleType::Mech:
        GetInOutMech(false);
        break;
      default:
        break;
    }
  }
  CameraToStartMode();
  // On a ragdoll exit the camera target is left alone.
  if (!isRaggdol) CameraTargetsPlayer(p);
  UI::Controls::SetControlsSubPanelIfPresent(UI::ControlsType::Character, 0);
  // Comes after the kind's exit, which still reads the vehicle's speed and controller.
  v->GetOut();
  if (v->IsAbleToEnter()) SwitchInOutVehicleButtons(true, false, true);
  // Must follow the button switch, which clears this flag.
  outFromCar = true;
  // From now on the periodic scan looks for vehicles again.
  inVehicle = false;
  GlobalComponent::GameEventManager::RefreshQwestArrow();
  sitInVehicle = false;
}

void PlayerInteractionsManager::DieInCar() {
  if (!inVehicle) return;
  DrivableVehicle* v = LastDrivableVehicle.Get();
  Character::Player* p = Player();
  if (PlayerDieManager* deaths = PlayerDieManager::Instance()) {
    // Raised first, so that it already holds while OnPlayerDie runs.
    deaths->dieInCar = true;
    deaths->OnPlayerDie();
  }
  if (CameraManager* cams = CameraManager::Instance())
    if (cams->GetCameraModeByType(Modes::Type::Dead)) cams->SetMode(Modes::Type::Dead);
  // Both the move and the blend must be ended before GetOutFromVehicle, because IsPossibleGetOut
  // refuses while either is under way and the dead player would stay in the vehicle.
  MovePlayerToVehicle = false;
  StopTweakingSkeleton();
  if (!p || !v) return;
  // A transformer leaves at once and gets none of the ragdoll endings below.
  if (p->IsTransformer) {
    InstantExitVehicle();
    return;
  }
  const VehicleType kind = v->GetVehicleType();
  // No kind's get-out jumps out here: a jump from a fast vehicle would give the dead player a
  // second, waking ragdoll. The ending below makes the one ragdoll.
  GetOutFromVehicle(false, true);
  switch (kind) {
    case VehicleType::Car:
      ResetCharacterHipsParent();
      // Without an exit animation the jump is given a length of 0.
      p->JumpOutFromVehicle(false, v->HasExitAnimation() ? JumpOutFromCarAnimationLenght : 0, true, false, false, false,
                            v);
      break;
    case VehicleType::Motorbike:
    case VehicleType::Copter:
      // Detached before the ragdoll replaces the player, so that the body is no longer tied to the
      // vehicle.
      p->transform()->SetParent(nullptr);
      ResetCharacterHipsParent();
      p->ReplaceOnRagdoll(false, false);
      break;
    case VehicleType::Bicycle:
      SwitchSkeletons(false, true);
      p->ReplaceOnRagdoll(false, false);
      break;
    // Tank and mech need nothing more than the exit already made above.
    default:
      break;
  }
}

// ---- instant moves

void PlayerInteractionsManager::InstantEnterVehicle(DrivableVehicle* vehicle, bool isTransformer) {
  Character::Player* p = Player();
  if (!vehicle || !p) return;
  // The vehicle is taken as given, without asking InteractionsAllowed or IsAbleToEnter, and
  // replaces whatever the scan had chosen.
  LastDrivableVehicle = vehicle;
  skeletonOfCharacter = p->GetMetarig();
  characterHips = p->GetHips();
  // A transformer is not attached to the vehicle and does not count as being moved into it.
  if (!isTransformer) {
    driverHips = GetDriverHips(vehicle);
    p->transform()->SetParent(vehicle->transform());
    MovePlayerToVehicle = true;
  }
  p->GetInOutVehicle(true, forceEnter, vehicle, false);
  vehicle->Drive(p);
  ClearNearestVehicle();
  SwitchInOutVehicleButtons(false, true, true);
  inVehicle = true;
  GlobalComponent::GameEventManager::RefreshQwestArrow();
}

void PlayerInteractionsManager::InstantExitVehicle() {
  Character::Player* p = Player();
  if (!p || !p->transform()->Parent()) return;
  // The vehicle is found through the player's parent and not through LastDrivableVehicle, so this
  // must happen before the player is detached below. A player without a parent, or under something
  // that is no vehicle, is left as is.
  DrivableVehicle* v = p->transform()->Parent()->GetComponentInParent<DrivableVehicle>(true);
  if (!v) return;
  LastDrivableVehicle = v;
  if (Vehicle::VehicleController* controller = v->controller.Get()) controller->StopVehicle(true);
  ResetCharacterHipsParent();
  p->transform()->SetParent(nullptr);
  SwitchSkeletons(false, true);
  p->GetInOutVehicle(false, false, v, false);
  p->ResetRotation();
  CameraToStartMode();
  CameraTargetsPlayer(p);
  UI::Controls::SetControlsByTypeIfPresent(UI::ControlsType::Character);
  v->GetOut();
  inVehicle = false;
  // Set after the exit steps, as in GetOutFromVehicle, though the buttons are not switched here.
  outFromCar = true;
  GlobalComponent::GameEventManager::RefreshQwestArrow();
  sitInVehicle = false;
}

// ---- teleports and the rigid body

bool PlayerInteractionsManager::TeleportPlayerToPosition(Vector3 position, Quaternion rotation) {
  if (!Player()) return false;
  // A newer request replaces one still waiting: asked for A and then B during a ride, the player
  // ends up at B only. The result true means that the teleport is scheduled, not that it is done.
  if (m_TeleportRoutine.Valid()) StopRoutine(m_TeleportRoutine);
  m_TeleportRoutine = StartRoutine(Teleport(position, rotation));
  return true;
}

bool PlayerInteractionsManager::TeleportPlayerToPosition(Vector3 position) {
  return TeleportPlayerToPosition(position, Quaternion::Identity());
}

bool PlayerInteractionsManager::TeleportPlayerToPosition(const Transform* target) {
  if (!target) return false;
  // Position and rotation are read now, so a target that moves during the wait does not change the
  // destination.
  return TeleportPlayerToPosition(target->Position(), target->Rotation());
}

// The arguments are taken by value because the routine goes on after its caller has returned.
Engine::Routine PlayerInteractionsManager::Teleport(Vector3 position, Quaternion rotation) {
  // The move is held back while the player rides, is getting in or out, or is a ragdoll.
  auto waiting = [this] {
    const Character::Player* p = Player();
    const PlayerManager* players = PlayerManager::Instance();
    return inVehicle || (players && players->IsGettingInOrOut()) || (p && p->CurrentRagdoll());
  };
  while (waiting()) co_await Engine::WaitForSeconds(TeleportWaitSeconds);
  // Looked up again after the wait, since the player may have been replaced or removed meanwhile.
  if (Character::Player* p = Player()) {
    Engine::GameObject* body = p->gameObject();
    body->SetActive(false);
    p->transform()->SetPositionAndRotation(position, rotation);
    body->SetActive(true);
  }
  co_await Engine::NextFrame{};
  // The handle is emptied at the end, so that the next request does not try to stop a finished
  // routine.
  m_TeleportRoutine = {};
}

void PlayerInteractionsManager::HandlePlayerRgidbody() {
  Invoke("HandleRigidBody", 4, [this] { HandleRigidBody(); });
}

void PlayerInteractionsManager::HandleRigidBody() {
  // Both steps act only if still needed, so running this twice changes nothing more.
  if (Engine::Rigidbody* body = rb.Get(); body && body->IsKinematic()) body->SetIsKinematic(false);
  if (Engine::GameObject* object = sensor.Get(); object && !object->ActiveSelf()) object->SetActive(true);
}

// ---- seating

void PlayerInteractionsManager::MovePlayerToVehicleFunction() {
  // The player is seated at once, so only a vanished vehicle can end a move here.
  if (MovePlayerToVehicle && !LastDrivableVehicle) MovePlayerToVehicle = false;
}

void PlayerInteractionsManager::SeatBlend() {
  ::AnimationController* ac = animationController();
  if (!ac || !ac->tweakStart) return;
  // Switched off while the blend runs, so that the animator does not drive the pose at the same
  // time.
  if (Engine::Animator* animator = ac->MainAnimator.Get()) animator->SetEnabled(false);
  // The test comes before the addition, so the blend overshoots slightly: with a limit of 1 and
  // frames of 0.25 the timer reaches 1.25 on the fifth call, and the sixth ends the blend and
  // marks the player as seated.
  if (tweakTimer <= tweakTimeOut) {
    tweakTimer += Engine::Time::DeltaTime();
  } else {
    sitInVehicle = true;
    tweakTimer = 0;
    ac->tweakStart = false;
    SetEnabled(true);
  }
  if (const DrivableVehicle* v = LastDrivableVehicle.Get()) TweakingTic = v->ToSitPositionLerpTic;
}

void PlayerInteractionsManager::StopTweakingSkeleton() {
  // SeatBlend returns at once when this is off, so a blend stopped here does not mark the player
  // as seated.
  if (::AnimationController* ac = animationController()) ac->tweakStart = false;
}

// ---- lifecycle

void PlayerInteractionsManager::Awake() { Registry::Register(this); }

void PlayerInteractionsManager::Start() {
  slowUpdateProc.emplace(
      [this] {
        // During a ride LastDrivableVehicle must stay the vehicle being driven, so the scan
        // pauses.
        if (!inVehicle) ChooseNearestVehicle();
      },
      NearestVehicleScanSeconds);
  // Keeps the configured value, because SeatBlend overwrites TweakingTic with that of the vehicle.
  defoultTic = TweakingTic;
}

void PlayerInteractionsManager::Update() { MovePlayerToVehicleFunction(); }

void PlayerInteractionsManager::LateUpdate() { SeatBlend(); }

void PlayerInteractionsManager::FixedUpdate() {
  // Empty until Start has run, hence the check.
  if (slowUpdateProc) slowUpdateProc->ProceedOnFixedUpdate();
}

void PlayerInteractionsManager::OnDestroy() { Registry::Unregister(this); }

}  // namespace Game::Character
