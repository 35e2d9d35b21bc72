#pragma once
// The player's hub for getting into and out of everything that can be driven or ridden: the checks
// before getting in, each kind's get-in and get-out, the shared steps, death inside a vehicle, the
// instant enter and exit of transformers and player switches, and teleports that wait out a ride.
// The player's own half of each move is the player's (seating); the nearest vehicle and the
// buttons are in PlayerInteractionsButtons.cpp.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector.h"
#include "game/foundation/timing/SlowUpdateProc.h"
#include "game/vehicles/VehicleType.h"

namespace Engine {
class GameObject;
class Rigidbody;
class Sprite;
class Transform;
}  // namespace Engine

class AnimationController;

namespace Game::Vehicle {
class AnimalSpecific;
class DrivableVehicle;
}  // namespace Game::Vehicle

namespace Game::Character {

class Player;

// The get-in button's icons by vehicle kind.
struct SpritesForGetInButton {
  std::shared_ptr<Engine::Sprite> Car, Motorbike, Bicycle, Tank, Copter, Mech, Boat, BoatGetIn, BoatGetOut, AnimalGetIn,
      AnimalGetOut;
};

class PlayerInteractionsManager : public Engine::Component {
 public:
  static constexpr float DropFromSpeedCar = 15;
  static constexpr float DropFromSpeedMoto = 7;
  static constexpr float DropFromSpeedFastMoto = 20;
  static constexpr float waitingTimeForVehicleButtons = 5;
  static constexpr float distanceForDisableGetIn = 6;
  static constexpr float JumpOutFromCarAnimationLenght = 1.05f;
  static constexpr float JumpOutFromMotoAnimationLenght = 0.2f;
  static constexpr float JumpOutFromHelicopterAnimationLenght = 2.7f;
  static constexpr float GetInMotorcycleAnimationLength = 2;
  static constexpr float NearestVehicleScanSeconds = 0.1f;
  static constexpr float TeleportWaitSeconds = 0.25f;

  // The registered hub, else the first in the scene, else null.
  static PlayerInteractionsManager* Instance();

  Engine::Ref<Vehicle::DrivableVehicle> LastDrivableVehicle;
  Engine::Ref<Vehicle::AnimalSpecific> currentAnimal;
  float MovePlayerToVehicleSpeed = 10;
  float RotatePlayerToVehicleSpeed = 1;
  bool MovePlayerToVehicle = false;
  Engine::RoutineHandle m_TeleportRoutine;
  Engine::Ref<Engine::GameObject> GetInVehicleButton;
  Engine::Ref<Engine::GameObject> GetOutVehicleButton;
  Engine::Ref<Engine::GameObject> GetInMetroButton;
  SpritesForGetInButton GetInSprites;
  Engine::Ref<Engine::Transform> skeletonOfCharacter;
  Engine::Ref<Engine::Transform> characterHips;
  Engine::Ref<Engine::Transform> playerHip;
  Engine::Ref<Engine::Transform> skeletonInVehicle;
  Engine::Ref<Engine::Transform> skeletonInAnimal;
  Engine::Ref<Engine::Transform> driverHips;
  Engine::Ref<Engine::Transform> animalHips;
  float TweakingTic = 0.2f;
  float defoultTic = 0.2f;
  float tweakTimer = 0;
  float tweakTimeOut = 0;
  bool forceEnter = false;
  std::vector<Engine::Ref<Vehicle::DrivableVehicle>> vehiclesWithObstacles;
  std::vector<Engine::Ref<Vehicle::DrivableVehicle>> nearestVehicles;
  bool outFromCar = false;
  bool currentStateForGetInButton = false;
  std::optional<GlobalComponent::SlowUpdateProc> slowUpdateProc;
  bool inVehicle = false;
  bool sitInVehicle = false;
  Engine::Ref<Engine::Rigidbody> rb;
  Engine::Ref<Engine::GameObject> sensor;

  // ---- properties
  // The current player and its movement controller (PlayerManager); null without them.
  Character::Player* Player() const;
  ::AnimationController* animationController() const;
  Engine::Transform* SkeletonOfCharacter() const { return skeletonOfCharacter.Get(); }
  Engine::Transform* CharacterHips() const { return characterHips.Get(); }
  Engine::Transform* SkeletonInVehicle() const { return skeletonInVehicle.Get(); }
  Engine::Transform* DriverHips() const { return driverHips.Get(); }
  Engine::Transform* AnimalHip() const { return animalHips.Get(); }
  // Stand-in until the metro lands: the player is never in it.
  bool IsPlayerInMetro() const { return false; }
  // No massacre task runs and the player's weapon is not recharging.
  bool InteractionsAllowed() const;

  // ---- getting in
  void GetIntoVehicle();
  void GetInVehicleFun();
  void InteractionWithVehicle();
  void AnimalInteraction();
  void GetInVehicleEvent();

  // ---- the kinds
  void GetInOutCar(bool isIn);
  void GetInOutBike(bool isIn);
  void GetInOutMoto(bool isIn, bool isRagdoll);
  void GetInOutTank(bool isIn);
  void GetInOutHelicopter(bool isIn);
  void GetInOutMech(bool isIn);
  void GetInAnimal(bool isIn);

  // ---- getting out, dying, instant moves
  void GetOutFromVehicle(bool isRaggdol);
  void DieInCar();
  void InstantEnterVehicle(Vehicle::DrivableVehicle* vehicle, bool isTransformer = false);
  void InstantExitVehicle();

  bool IsAbleToInteractWithVehicle() const;
  bool IsPossibleGetOut() const;
  bool IsReplaceOnRagdollAfterAnimation() const;
  bool IsDrivingAVehicle() const;
  Engine::Vector3 GetPlayerPosition() const;

  // False without a player; true when the teleport routine started.
  bool TeleportPlayerToPosition(Engine::Vector3 position, Engine::Quaternion rotation);
  bool TeleportPlayerToPosition(Engine::Vector3 position);
  bool TeleportPlayerToPosition(const Engine::Transform* target);
  void HandlePlayerRgidbody();
  void HandleRigidBody();

  // ---- the nearest vehicle and the buttons
  void ResetGetInOutButtons();
  void SwitchInOutVehicleButtons(bool vehicleIn, bool vehicleOut, bool wait);
  void ChooseNearestVehicle();
  void NewNearestVehicle(Vehicle::DrivableVehicle* vehicle);
  void ClearNearestVehicle() { nearestVehicles.clear(); }
  void AddObstacle(Vehicle::DrivableVehicle* vehicle);
  void RemoveObstacles();
  void SwitchSpriteOnGetInButton(Vehicle::VehicleType vehicleType);

  // ---- seating (stand-ins until the seat pose and skeleton swaps land: the player is seated at
  // once and keeps its own skeleton)
  void MovePlayerToVehicleFunction();
  // After each frame while the get-in clip's tweak runs: the animator rests and, after tweakTimeOut,
  // the player counts as seated. The pose itself is not blended, as the player already sits.
  void SeatBlend();
  void SwitchSkeletons(bool on, bool isAnimatorRebind) { (void)on, (void)isAnimatorRebind; }
  void ResetCharacterHipsParent() {}
  void ResetAnimalHipsParent() {}
  void StopTweakingSkeleton();
  void SetEnabled(bool isEnable) { (void)isEnable; }
  Engine::Transform* GetDriverHips(Vehicle::DrivableVehicle* vehicle) { return (void)vehicle, nullptr; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  // The get-out; a death in the vehicle runs it with no jump out, its own ending makes the ragdoll.
  void GetOutFromVehicle(bool isRaggdol, bool dying);
  void GetInOutCar(bool isIn, bool dying);
  void GetInOutMoto(bool isIn, bool isRagdoll, bool dying);
  void GetInOutHelicopter(bool isIn, bool dying);
  // The shared steps of InteractionWithVehicle and AnimalInteraction after their first lines.
  void SeatPlayer(Vehicle::DrivableVehicle* vehicle);
  Engine::Routine Teleport(Engine::Vector3 position, Engine::Quaternion rotation);
  void SetButton(Engine::GameObject* button, bool visible);
};

}  // namespace Game::Character
