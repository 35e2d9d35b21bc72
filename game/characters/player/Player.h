#pragma once
// The player character: the city's one Human steered by the typed inputs. It owns stamina,
// swimming and drowning, hard landings and the landing shock wave, the answer to collisions, the
// flight sound, the two-phase death and the resurrection. Its fixed step reads the inputs, picks
// the move state and hands one record to the movement controller.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/math/Vector.h"
#include "game/camera/input/InputFilter.h"
#include "game/characters/humans/Human.h"
#include "game/characters/player/PlayerDieManager.h"
#include "game/characters/player/PlayerMoveStates.h"
#include "game/characters/player/PlayerStamina.h"
#include "game/characters/stats/StatsManager.h"

namespace Engine {
class AudioClip;
class AudioSource;
class Collider;
class GameObject;
class NavMeshAgent;
class Renderer;
class Rigidbody;
class Transform;
}  // namespace Engine

class AnimationController;

namespace Game::Weapons {
class WeaponController;
}
namespace Game::Shop {
class PlayerStoreProfile;
}
namespace Game::Vehicle {
class DriverStatus;
class DrivableVehicle;
}  // namespace Game::Vehicle

namespace Game::Character {

class CameraMode;
class CharacterSensor;
class DontGoThroughThings;
class PlayerInteractionsManager;
class PlayerSurfaceSensor;
namespace Input {
class InputManager;
}

class Player : public Human, public PlayerStamina, public PlayerMoveStates {
 public:
  using MoveState = PlayerMoveState;
  using Inputs = PlayerInputs;
  using PlayerEnableDisableDelegate = std::function<void()>;
  using PlayerGetInOutVehicle = std::function<void(bool isInOut)>;

  static constexpr float FallVelocityTreshhold = 10;
  static constexpr float MoveToCarTimeout = 10;
  static constexpr float BlocketMoveToCarSpeed = 7;
  static constexpr float RangeToStop = 15;
  static constexpr float DistanceForDoor = 0.5f;
  // Seconds after the level loads before a landing plays a camera effect, and before a superhero
  // landing does anything.
  static constexpr float FallEffectGrace = 5;
  static constexpr float SuperheroLandingGrace = 2;
  // Without a death manager the player stands up again at its start point as much later.
  static constexpr float ResurrectDelay = PlayerDieManager::ResurrectDelay;
  static constexpr const char* TooHighText = "You are too hight. \u0421ome down!";

  Player();

  bool DebugLog = false;
  Stats::StatsManager stats;
  Engine::Ref<Engine::AudioSource> StaminaAduioSource;
  bool WalkByDefault = false;
  bool MoveToCar = false;
  Engine::Ref<Engine::Transform> CarToMove;
  Engine::Ref<Engine::NavMeshAgent> agent;
  Engine::Ref<Engine::Collider> collider;
  Engine::Ref<Engine::Rigidbody> rigidbody;
  Engine::Ref<Engine::Component> CharacterSensor;
  Engine::LayerMask BlockedLayerMask;
  bool UseSuperLandingExplosion = false;
  Engine::Ref<Engine::GameObject> LandingExplosionPrefab;
  Engine::Vector3 LandingExplosionOffset{0, 0.03f, 0};
  float TriggerSpeed = 5;
  Engine::Vector3 TriggerSpeedMults{0, 1, 0};
  Engine::Ref<Engine::GameObject> DriverStatusPrefab;
  Engine::Ref<Vehicle::DriverStatus> InitiatedDriverStatus;
  Engine::Ref<Engine::GameObject> initiatedDriverStatusGO;
  std::vector<std::shared_ptr<Engine::AudioClip>> FlySounds;
  Engine::Event<> PlayerDisableEvent;
  Engine::Event<> PlayerEnableEvent;
  Engine::Vector3 lookPos;
  Engine::Ref<Engine::Transform> cam;
  Engine::Vector3 camForward;
  Engine::Vector3 move;
  Engine::Ref<Input::InputManager> inputManager;
  std::unique_ptr<Input::InputFilter> velocityFilter;
  float MoveToCarTimer = 0;
  Inputs inputs;
  Engine::Ref<CameraMode> mode;
  Engine::Ref<PlayerInteractionsManager> playerInteractionsManager;
  Engine::Ref<DontGoThroughThings> dontGoThroughThings;
  Engine::Ref<Shop::PlayerStoreProfile> playerProfile;
  Engine::Event<bool> PlayerGetInOutVehicleEvent;
  bool FlyingSound = false;
  // Where the player was set up: the stand-in resurrection puts it back here.
  Engine::Vector3 startPoint;

  static inline int smallDynamicLayerNumber = -1;

  bool ToHighToFly() const;
  Weapons::WeaponController* GetWeaponController();
  // Whether the weapon is the current weapon of the player's weapon controller.
  bool CheckIsPlayerWeapon(const Weapons::Weapon* weapon);
  Engine::Vector3 LookVector() const;

  // Set-up and stats.
  void Initialization(bool setUpHealth) override;
  void UpdateStats();
  void UpdateOnFallImpact();
  void ChangeStaminaForJump();
  void ResetMoveState();
  void AbortMoveToCar() { MoveToCar = false; }
  void ResetRotation();
  void WokeUp() override;
  // What the camera follows on foot: the rig's "CameraTarget" child when there is one.
  Engine::Transform* OnFootCameraTarget();
  void AddHealth(float amount);

  // Water.
  bool CheckSwiming();
  bool CheckDrowning();

  // Landings; the movement controller calls the installed one with the landing velocity.
  void OnFallImpact(Engine::Vector3 velocity);
  void OnFallImpactSuperhero(Engine::Vector3 velocity);
  // Landing damage before defence: (|vy| - 10)^2 x mass / 75 above 10 m/s, else 0.
  static float FallDamage(float verticalSpeed, float mass);

  // Seating in a vehicle (stand-ins until the get-in and get-out animations and the seat blend
  // land: the player sits at the vehicle's driver point at once and stands up beside the door).
  // The player's half of every get-in (isInOut) and get-out.
  void GetInOutVehicle(bool isInOut, bool force, Vehicle::DrivableVehicle* vehicle, bool crash);
  // The jump out of a moving vehicle: after animationTimeLength the player stands (or lies, as a
  // ragdoll) beside it. lookOnVehicleFirst is not used.
  void JumpOutFromVehicle(bool canWakeUp, float animationTimeLength, bool isReplaceOnRagdoll, bool lookOnVehicleFirst,
                          bool jumpInAir, bool revertYRotateOnFinish, Vehicle::DrivableVehicle* vehicle);

  // Death and resurrection.
  void OnDie() override;
  void OnDieAction(bool notDie);
  void Resurrect() override;
  // Unparented and resurrected at startPoint.
  void ResurrectAtStart();
  void ResetRagdoll();

  // The movement step's parts.
  void ProceedStamina();
  void MoveToCarFunction(Engine::Vector2 moveInput);
  Engine::Vector3 SmoothVelocityVector(Engine::Vector3 v);
  // The flight sound's pitch and volume factor for a stick amount a and a height.
  static std::pair<float, float> FlightSoundLevels(float a, float height, float maxHigh);

  // Overrides, in slot order.
  void Start() override;
  void FixedUpdate() override;
  void Footsteps() override;
  void Swim() override;
  void OnDieSpecific() override;
  using Human::ReplaceOnRagdoll;
  void ReplaceOnRagdoll(bool canWakeUp, Engine::GameObject*& initRagdoll, bool isDrowning) override;
  void DropPickup() override {}
  void OnCollisionEnter(const Engine::Collision& collision) override;
  void OnCollisionSpecific(const Engine::Collision& collision) override;
  void VelocityCheck() override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  bool IsPlayerHuman() const override { return true; }

 private:
  void SetParameterMode(const std::string& name);
  void StartSprintShake();
  void StopSprintShake();
  void PlayFallEffect(float impactVelocity);
  void LandingExplosion();
  void LogAdEvent(const std::string& name);
  void ApplyMoveState(MoveState prev);
  // Ends the current ragdoll: the body stands up at once when alive, stays down when dead.
  void EndCurrentRagdoll(bool dead);
  PlayerSurfaceSensor* Sensor() const;
  // Switches the walking body (movement, collider, anti-tunnelling, sensor, rigid body) on or off.
  void SetWalkingBody(bool on);
  // Stand-in until the seat pose lands: the body is hidden while it sits, upright, in a vehicle.
  void HideWhileSeated(bool hide);
  std::vector<Engine::Ref<Engine::Renderer>> hiddenWhileSeated;
  Engine::Routine JumpOut(bool canWakeUp, float animationTimeLength, bool isReplaceOnRagdoll, bool jumpInAir,
                          bool revertYRotateOnFinish, Engine::Ref<Vehicle::DrivableVehicle> vehicle);

  Engine::Ref<Weapons::WeaponController> weaponControllerCache;
  Engine::ListenerId jumpListener = 0;
};

}  // namespace Game::Character
