/*
 * Runs the player character. Each fixed step turns the surroundings and the inputs into stamina, a
 * move vector, an attack state and a move state, and hands the result to the animation controller
 * in one record. Hard landings, deep water and too much height all hurt through OnHit. A death
 * goes through OnDie and OnDieAction, and Resurrect later puts body, animator, camera and controls
 * back in order. While MoveToCar is set, the walk to the vehicle replaces the player's own
 * steering and keeps jumps, sprints and attacks out of the record.
 */
#include "game/characters/player/Player.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "game/ads/DravelRemoteConfig.h"
#include "game/ads/KovrinAdManager.h"
#include "game/camera/CameraManager.h"
#include "game/camera/effects/EffectManager.h"
#include "game/camera/effects/SpringEffects.h"
#include "game/camera/input/InputManager.h"
#include "game/camera/modes/CameraMode.h"
#include "game/characters/entities/EntityManager.h"
#include "game/characters/movement/AnimationController.h"
#include "game/characters/player/PlayerDieManager.h"
#include "game/characters/player/PlayerInteractionsManager.h"
#include "game/characters/ragdolls/RagdollWakeUper.h"
#include "game/characters/rope/Rope.h"
#include "game/characters/sensors/DontGoThroughThings.h"
#include "game/characters/sensors/PlayerSurfaceSensor.h"
#include "game/characters/stats/StatsList.h"
#include "game/foundation/managers/GameManager.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/foundation/timing/GameplayUtils.h"
#include "game/ui/controls/Controls.h"
#include "game/ui/hud/DangerIndicator.h"
#include "game/ui/shop/PlayerStoreProfile.h"
#include "game/vehicles/DrivableVehicle.h"
#include "game/weapons/WeaponController.h"

namespace Game::Character {

using Engine::Vector2;
using Engine::Vector3;
using Input::InputType;
using Stats::StatsList;

namespace {

constexpr float kTiny = 0.00001f;

// A vector too short to have a reliable direction becomes zero instead of being divided by almost
// nothing.
Vector3 SafeNormalized(Vector3 v) {
  const float m = v.Magnitude();
  return m > kTiny ? v / m : Vector3::Zero();
}

CameraManager* Cameras() { return CameraManager::Instance(); }

}  // namespace

Player::Player() = default;

// ---- Properties ----

bool Player::ToHighToFly() const {
  const ::AnimationController* ac = animController.Get();
  return IsFlying() && ac && transform()->Position().y > ac->MaxHigh;
}

bool Player::CheckIsPlayerWeapon(const Weapons::Weapon* weapon) {
  const Weapons::WeaponController* wc = GetWeaponController();
  return weapon && wc && wc->CurrentWeapon() == weapon;
}

Weapons::WeaponController* Player::GetWeaponController() {
  // A lookup that finds nothing is repeated at the next call, so a controller added later is still
  // picked up.
  if (!weaponControllerCache) weaponControllerCache = GetComponent<Weapons::WeaponController>();
  return weaponControllerCache.Get();
}

// The camera's forward, mirrored to the front when it points behind the body. With the body facing
// (0, 0, 1) and the camera (0.6, 0, -0.8), d is -0.8 and the result is (0.6, 0, 0.8): the sideways
// part stays and the backward part flips.
Vector3 Player::LookVector() const {
  const Vector3 f = transform()->Forward();
  const Engine::Transform* c = cam.Get();
  if (!c) return f;
  const Vector3 look = c->Forward();
  const float d = Vector3::Dot(look, f);
  return d < 0 ? look - f * (2 * d) : look;
}

// The animation controller's own sensor comes first; the search through the children is the
// fallback when that one is missing or of another type.
PlayerSurfaceSensor* Player::Sensor() const {
  if (const ::AnimationController* ac = animController.Get())
    if (auto* s = dynamic_cast<PlayerSurfaceSensor*>(ac->SurfaceSensor.Get())) return s;
  return GetComponentInChildren<PlayerSurfaceSensor>();
}

// ---- Set-up ----

void Player::Initialization(bool setUpHealth) {
  Human::Initialization(setUpHealth);
  stats.Init();
  UpdateStats();
  // Must follow UpdateStats, which has just set health up with the stat for both arguments; this
  // call replaces the second one with the remote config's value.
  Health.Setup(stats.GetPlayerStat(StatsList::Health),
               static_cast<float>(Game::Ads::DravelRemoteConfig::player_max_health));
  Health.RegenPerSecond = stats.GetPlayerStat(StatsList::HealthRegeneration);
  EntityManager::Instance().RegisterPlayer(this);
  velocityFilter = std::make_unique<Input::InputFilter>(10, 1.0f);
  playerProfile = GetComponent<Shop::PlayerStoreProfile>();
  dontGoThroughThings = GetComponent<DontGoThroughThings>();
  if (!rigidbody) rigidbody = GetComponent<Engine::Rigidbody>();
  if (!collider) collider = GetComponent<Engine::Collider>();
  if (!agent) agent = GetComponent<Engine::NavMeshAgent>();
  // The agent is kept off from the start; MoveToCarFunction turns it on only for the walk to a
  // vehicle.
  if (!agent)
    Engine::Log::Error("Can't find agent");
  else
    agent->SetEnabled(false);
  if (CameraManager* cams = Cameras())
    if (Engine::Camera* view = cams->ViewCamera.Get()) cam = view->transform();
  inputManager = &Input::InputManager::Instance();
  if (Weapons::WeaponController* wc = GetWeaponController()) wc->Hold();
  UpdateOnFallImpact();
  state = MoveState::Default;
  if (::AnimationController* ac = animController.Get()) {
    ac->isPlayer = true;
    ac->player = this;
    // The old listener goes first, so a repeated initialization does not charge stamina twice for
    // one jump.
    if (jumpListener) ac->JumpEvent.Remove(jumpListener);
    jumpListener = ac->JumpEvent.Add([this] { ChangeStaminaForJump(); });
  }
  if (Engine::ParticleSystem* water = WaterEffect.Get()) water->Play();
  // ResurrectAtStart brings the player back to this point.
  startPoint = transform()->Position();
}

void Player::UpdateStats() {
  const float health = stats.GetPlayerStat(StatsList::Health);
  Health.Setup(health, health);
  Health.RegenPerSecond = stats.GetPlayerStat(StatsList::HealthRegeneration);
  StaminaPerFlySprint = stats.GetPlayerStat(StatsList::SuperFlySprintStaminaCost);
  Defence.SetValue(DamageType::Bullet, stats.GetPlayerStat(StatsList::BulletsDefence));
  Defence.SetValue(DamageType::Energy, stats.GetPlayerStat(StatsList::EnergyDefence));
  Defence.SetValue(DamageType::Explosion, stats.GetPlayerStat(StatsList::ExplosionsDefence));
  stats.UpdateStats();
  if (::AnimationController* ac = animController.Get()) ac->UpdatePlayerStats();
  // The weapons' own upgrade stats come with their feature.
}

// The choice is made once, here, so a change of useSuperheroLandings takes effect only after
// another call. The superhero handler deals no fall damage and plays the landing effect and
// explosion instead.
void Player::UpdateOnFallImpact() {
  ::AnimationController* ac = animController.Get();
  if (!ac) return;
  if (ac->useSuperheroLandings)
    ac->OnFallImpactCallback = [this](Vector3 v) { OnFallImpactSuperhero(v); };
  else
    ac->OnFallImpactCallback = [this](Vector3 v) { OnFallImpact(v); };
}

void Player::ChangeStaminaForJump() { PlayerStamina::ChangeStaminaForJump(stats.stamina); }

// Resets the default move state, not the current one, together with the controller's drag.
void Player::ResetMoveState() {
  defMoveState = MoveState::Default;
  if (::AnimationController* ac = animController.Get()) ac->ResetDrag();
}

// Keeps the heading and drops pitch and roll, which a ragdoll or a tilted vehicle may have left on
// the body.
void Player::ResetRotation() {
  const Vector3 e = transform()->Rotation().EulerAngles();
  transform()->SetRotation(Engine::Quaternion::Euler(0, e.y, 0));
}

void Player::AddHealth(float amount) {
  Health.Current = std::min(Health.Current + amount, Health.Max);
  Health.Set(Health.Current);
}

// ---- Water ----

bool Player::CheckSwiming() {
  // Swimming needs the surface to stand higher above the body's origin than the size of
  // SwimOffset. With an offset of -1.2 and the surface at 5, a body at 3.5 swims (1.5 deep) and
  // one at 4 does not (1.0 deep).
  const PlayerSurfaceSensor* sensor = Sensor();
  const float surface = sensor ? sensor->CurrWaterSurfaceHeight() : WaterSensor::UnknownHeight;
  const bool swimming =
      IsInWater && !IsFlying() && !IsTransformer && surface - transform()->Position().y > std::fabs(SwimOffset);
  if (swimming) Human::Swim();
  return swimming;
}

bool Player::CheckDrowning() {
  // In water a transformer or a player in a vehicle drowns at once; on foot it takes swimming with
  // no stamina left. Flying rules it out in each case.
  const PlayerSurfaceSensor* sensor = Sensor();
  const PlayerInteractionsManager* hub = PlayerInteractionsManager::Instance();
  const bool inVehicle = hub && hub->inVehicle;
  const bool drowning = sensor && sensor->InWater() && !IsFlying() &&
                        (IsTransformer || inVehicle || (IsSwiming && stats.stamina.Current <= 0));
  // Scaled by the fixed step, so DamagePerDrow is an amount per second.
  if (drowning)
    OnHit(DamageType::Water, nullptr, DamagePerDrow * Engine::Time::FixedDeltaTime(), Vector3::Zero(), Vector3::Zero(),
          20);
  IsDrowning = drowning;
  return drowning;
}

void Player::Swim() { IsSwiming = CheckSwiming(); }

// ---- Landings ----

float Player::FallDamage(float verticalSpeed, float mass) {
  // Damage grows with the square of the speed above the threshold. At a mass of 75, 5 over the
  // threshold costs 25 and 10 over costs 100; at the threshold itself it is 0.
  const float v = std::fabs(verticalSpeed);
  if (v <= FallVelocityTreshhold) return 0;
  const float over = v - FallVelocityTreshhold;
  return over * over * mass / 75;
}

void Player::OnFallImpact(Vector3 velocity) {
  const float vy = std::fabs(velocity.y);
  // Soft landings and landings in water end here, so they cause neither damage nor a ragdoll nor a
  // camera effect.
  if (vy <= FallVelocityTreshhold || IsInWater) return;
  const float mass = rigidbody ? rigidbody->Mass() : 1.0f;
  OnHit(DamageType::Collision, nullptr, FallDamage(vy, mass), transform()->Position(), transform()->Up(), 0);
  if (!RDCollInvul()) Human::ReplaceOnRagdoll(true, false);
  // The effect is held back shortly after the level loads, while the damage above is not.
  if (Engine::Time::TimeSinceLevelLoad() > FallEffectGrace) PlayFallEffect(vy);
}

void Player::OnFallImpactSuperhero(Vector3 velocity) {
  if (Engine::Time::TimeSinceLevelLoad() <= SuperheroLandingGrace) return;
  // Each axis has its own weight before the length is taken: with weights (0, 1, 0) only vertical
  // speed would count. The weighted value is what the threshold and the fall effect both use.
  const float speed = Vector3::Scale(velocity, TriggerSpeedMults).Magnitude();
  if (speed < TriggerSpeed || IsInWater) return;
  PlayFallEffect(speed);
  LandingExplosion();
}

void Player::LandingExplosion() {
  Engine::GameObject* prefab = LandingExplosionPrefab.Get();
  if (!prefab || !UseSuperLandingExplosion) return;
  const PlayerSurfaceSensor* sensor = Sensor();
  const Vector3 p = transform()->Position();
  // The height comes from the ground under the player rather than from the body, so the blast sits
  // on the surface; without a sensor the body's own height serves.
  const float ground = sensor ? sensor->CurrGroundSurfaceHeight() : p.y;
  const Vector3 at{p.x + LandingExplosionOffset.x, ground + LandingExplosionOffset.y, p.z + LandingExplosionOffset.z};
  // The explosion itself comes with the weapons; until then the shock wave is its pooled object.
  GlobalComponent::PoolManager::Instance().GetFromPool(prefab, at, Engine::Quaternion::Identity());
}

// ---- Collisions ----

void Player::OnCollisionEnter(const Engine::Collision& collision) {
  const Engine::Collider* other = collision.collider();
  if (!other) return;
  const int layer = other->gameObject()->Layer();
  // Light objects on the small dynamic layer and contacts made while swimming never reach the base
  // handling.
  if (layer == smallDynamicLayerNumber || IsSwiming) return;
  const ::AnimationController* ac = animController.Get();
  // With superhero landings on, only the big dynamic layer may still knock the player over.
  if (ac && ac->useSuperheroLandings && layer != bigDynamicLayerNumber) return;
  Human::OnCollisionEnter(collision);
}

void Player::OnCollisionSpecific(const Engine::Collision& collision) {
  const ::AnimationController* ac = animController.Get();
  // Transformers are left out, and for others the current animation state decides whether contacts
  // matter.
  if (IsTransformer || !ac || !ac->NeedCollisionCheckInCurrentState()) return;
  Human::OnCollisionSpecific(collision);
  if (RDCollInvul()) return;
  Engine::Log::Info("hip rig assigned to camera");
  // The view moves to the ragdoll's hips when there are any, so that the camera follows the
  // falling body.
  if (CameraManager* cams = Cameras())
    if (Engine::Transform* hips = GetRagdollHips()) cams->SetCameraTarget(hips);
}

void Player::VelocityCheck() {
  const ::AnimationController* ac = animController.Get();
  if (ac && ac->NeedSpeedCheckInCurrentState()) Human::VelocityCheck();
}

// ---- Flight sound ----

std::pair<float, float> Player::FlightSoundLevels(float a, float height, float maxHigh) {
  // This comes down to height divided by maxHigh. At half the limit with a = 0.5, h is 0.5, which
  // gives a pitch of 0.6875 and a volume of 0.75. A limit of 0 counts as no height.
  const float h = maxHigh != 0 ? 1 - (maxHigh - height) / maxHigh : 0;
  return {a + 0.75f * h * h, a + h * h};
}

void Player::Footsteps() {
  Engine::AudioSource* source = AudioSource.Get();
  if (!IsFlying()) {
    // Footsteps and flight share one audio source, so the pitch and volume bent by flight are put
    // back before the steps use it. FlyingSound makes this happen once, on the first step after
    // flight.
    if (FlyingSound && source) {
      source->Stop();
      source->SetPitch(1);
      source->SetVolume(1);
    }
    FlyingSound = false;
    Human::Footsteps();
    return;
  }
  const ::AnimationController* ac = animController.Get();
  if (!source || !ac) return;
  // A new random clip is chosen only when the last one has run out, not on each step.
  if (!source->IsPlaying() && !FlySounds.empty()) {
    source->SetClip(FlySounds[Engine::Random::Shared().Range(0, static_cast<int>(FlySounds.size()))]);
    source->Play();
    FlyingSound = true;
  }
  // The stronger of the two movement axes drives the sound, so strafing is as loud as flying
  // forward.
  const float a = std::max(std::fabs(ac->forwardAmount), std::fabs(ac->strafeAmount));
  const auto [pitch, volume] = FlightSoundLevels(a, transform()->Position().y, ac->MaxHigh);
  source->SetPitch(pitch);
  source->SetVolume(volume);
}

// ---- Death ----

void Player::OnDie() {
  if (Dead) return;
  GameplayUtils::PauseGame();
  Managers::GameManager* hub = Managers::GameManager::instance();
  // The position is kept before any panel opens. Dead is not set yet: OnDieAction does that, so an
  // accepted revive never passes through the dead state.
  if (hub) hub->playerPos = transform()->Position();
  if (hub && hub->playerDeathRewardedPanel) {
    // The hub's revive offer answers: a reward heals, a refusal resumes and ends the death.
    hub->playerDeathRewardedPanel->SetActive(true);
    if (Ads::KovrinAdManager* front = Ads::KovrinAdManager::Instance()) front->ShowMRecAD("");
    return;
  }
  // No revive offer in this scene: it counts as refused at once.
  GameplayUtils::ResumeGame();
  OnDieAction(false);
}

void Player::OnDieAction(bool notDie) {
  // A granted revive leaves the player as it is; everything below belongs to a death that stands.
  if (notDie) return;
  Dead = true;
  PlayerInteractionsManager* hub = PlayerInteractionsManager::Instance();
  PlayerDieManager* deaths = PlayerDieManager::Instance();
  std::string eventName;
  // A death in a vehicle is handled by the interaction hub, so the base death and the death
  // manager are called only on foot.
  if (hub && hub->inVehicle) {
    hub->DieInCar();
    eventName = "Player_Die_In_Car";
  } else {
    Human::OnDie();
    if (deaths) deaths->OnPlayerDie();
    eventName = "Player_Died";
  }
  // Without a death manager the player stands up at its start point a little later.
  if (!deaths) Invoke("ResurrectAtStart", ResurrectDelay, [this] { ResurrectAtStart(); });
  LogAdEvent(eventName);
  Engine::Log::Info("Player is now dead");
  if (Ads::KovrinAdManager* front = Ads::KovrinAdManager::Instance()) front->ShowInterstatialAd(eventName);
}

void Player::ResurrectAtStart() {
  transform()->SetParent(nullptr);
  // Placed before Resurrect, which restores the player wherever it happens to be.
  transform()->SetPosition(startPoint);
  Resurrect();
}

void Player::OnDieSpecific() {
  // Without a ragdoll one is made that cannot wake up; one already lying there is ended as dead,
  // so a second body does not appear.
  if (!CurrentRagdoll()) {
    Human::ReplaceOnRagdoll(false, IsSwiming);
    return;
  }
  EndCurrentRagdoll(true);
}

void Player::ResetRagdoll() {
  // A living player's ragdoll is woken, a dead one's is left lying.
  if (CurrentRagdoll()) EndCurrentRagdoll(Dead);
}

void Player::EndCurrentRagdoll(bool dead) {
  Engine::GameObject* ragdoll = CurrentRagdoll();
  if (!ragdoll) return;
  auto* wakeUp = ragdoll->GetComponentInChildren<Game::Character::RagdollWakeUper>();
  if (!wakeUp) return;
  if (dead)
    wakeUp->SetEnabled(false);  // the body stays down as the dead one
  else
    wakeUp->WakeUp();
}

void Player::ReplaceOnRagdoll(bool canWakeUp, Engine::GameObject*& initRagdoll, bool isDrowning) {
  // The sprint shake loops, so it has to be stopped by hand when the body goes limp.
  StopSprintShake();
  const ::AnimationController* ac = animController.Get();
  // The default move state survives only when the controller is told to keep flying after a
  // ragdoll; without a controller it is reset.
  if (!ac || !ac->KeepFlyingAfterRagdoll) ResetMoveState();
  Human::ReplaceOnRagdoll(canWakeUp, initRagdoll, isDrowning);
}

// Full return to play, used after a death and by the reset input. The leftovers of the old life
// are cleared first, then the body, animator, camera and controls are restored.
void Player::Resurrect() {
  HitEntity::Resurrect();
  ClearCurrentRagdoll();
  StopAllRoutines();
  // A delayed return still pending would otherwise move the revived player to the start point a
  // little later.
  CancelInvoke("ResurrectAtStart");
  MoveToCar = false;
  gameObject()->SetActive(true);
  transform()->SetParent(nullptr);
  if (Engine::Collider* c = collider.Get()) c->SetEnabled(true);
  if (Engine::Rigidbody* body = rigidbody.Get()) {
    // Physics takes the body back before the velocity is cleared, so that the zero applies to a
    // simulated body.
    body->SetIsKinematic(false);
    body->SetVelocity(Vector3::Zero());
  }
  if (Engine::Component* sensor = CharacterSensor.Get()) sensor->gameObject()->SetActive(true);
  SetEnabled(true);
  Dead = false;
  Health.Setup();
  stats.stamina.Setup();
  CheckReloadOnWakeUp();
  ::AnimationController* ac = animController.Get();
  if (ac) {
    // Rope and climb are ended together with the animator's restart, so that no movement from
    // before the death carries on.
    if (RopeNamespace::Rope* r = ac->rope.Get()) r->Disable();
    if (Engine::Animator* animator = ac->MainAnimator.Get()) {
      animator->SetEnabled(true);
      animator->Rebind();
    }
    ac->SetEnabled(true);
    ac->Reset();
    ac->ClimbEnd();
  }
  if (CameraManager* cams = Cameras()) {
    cams->SetCameraTarget(OnFootCameraTarget());
    cams->ResetCameraMode();
    // The start mode and the mode now active are handled separately, since they need not be the
    // same one.
    if (CameraMode* start = cams->ActivateModeOnStart.Get()) start->SetCameraConfigMode("Default");
    if (CameraMode* current = cams->GetCurrentCameraMode()) current->Reset();
  }
  ResetMoveState();
  UI::Controls::SetControlsSubPanelIfPresent(UI::ControlsType::Character, 0);
  if (PlayerSurfaceSensor* sensor = Sensor()) sensor->Reset();
  // Done after the sensor's reset, so both start without contacts from the old place.
  if (ac) ac->ResetCollisionNormal();
  LogAdEvent("Player_Resurrected");
}

// A child named CameraTarget is preferred; without one the camera follows the body's own origin.
Engine::Transform* Player::OnFootCameraTarget() {
  Engine::Transform* own = transform()->Find("CameraTarget");
  return own ? own : transform();
}

// Return from a ragdoll without a death: camera, rotation and control come back, while health,
// stamina and the animator are not reset here.
void Player::WokeUp() {
  if (CameraManager* cams = Cameras()) {
    // The mode is reset only if something else than the start mode is active, so an ordinary fall
    // does not restart it.
    if (cams->GetCurrentCameraMode() != cams->ActivateModeOnStart.Get()) cams->ResetCameraMode();
    cams->SetCameraTarget(OnFootCameraTarget());
    if (CameraMode* current = cams->GetCurrentCameraMode()) current->SetCameraConfigMode("Default");
  }
  ResetRotation();
  SetEnabled(true);
  if (::AnimationController* ac = animController.Get()) ac->ResetCollisionNormal();
}

// ---- The fixed step ----

void Player::ProceedStamina() {
  const ::AnimationController* ac = animController.Get();
  const Outcome outcome = PlayerStamina::ProceedStamina(
      stats.stamina, inputs, {IsFlying(), IsSwiming, ac ? ac->forwardAmount : 0, Engine::Time::FixedDeltaTime()});
  // The help offer for stamina comes with the help-offer manager; there is none yet to ask.
  (void)outcome.offerHelp;
  // Checking IsPlaying lets the breathing start and stop once per change instead of restarting on
  // each step.
  if (Engine::AudioSource* breath = StaminaAduioSource.Get()) {
    if (outcome.low && !breath->IsPlaying())
      breath->Play();
    else if (!outcome.low && breath->IsPlaying())
      breath->Stop();
  }
}

Vector3 Player::SmoothVelocityVector(Vector3 v) {
  if (!velocityFilter) velocityFilter = std::make_unique<Input::InputFilter>(10, 1.0f);
  // Only x and z pass through the filter and height is dropped, so the result is a level direction
  // of length one, or zero when the samples cancel out.
  velocityFilter->AddSample({v.x, v.z});
  const Vector2 value = velocityFilter->GetValue();
  return SafeNormalized({value.x, 0, value.y});
}

// Fills move either from the stick and the camera or, while MoveToCar is set, from the path to the
// last vehicle. The walk ends by getting in, by stick input or when the vehicle is gone; each of
// these also switches the agent off.
void Player::MoveToCarFunction(Vector2 moveInput) {
  Engine::NavMeshAgent* navAgent = agent.Get();
  if (!MoveToCar) {
    const Engine::Transform* c = cam.Get();
    const Engine::Transform* basis = c ? c : transform();
    Vector3 forward = basis->Forward();
    // On foot the camera's tilt is removed, so looking down does not slow the player: (0, -0.87,
    // 0.5) becomes (0, 0, 1). In flight the tilt stays and steers up and down.
    if (!IsFlying()) {
      forward.y = 0;
      forward = SafeNormalized(forward);
    }
    camForward = forward;
    move = camForward * moveInput.y + basis->Right() * moveInput.x;
    MoveToCarTimer = 0;
    if (navAgent) navAgent->SetEnabled(false);
    return;
  }
  PlayerInteractionsManager* hub = PlayerInteractionsManager::Instance();
  Vehicle::DrivableVehicle* vehicle = hub ? hub->LastDrivableVehicle.Get() : nullptr;
  move = Vector3::Zero();
  if (!vehicle) {
    // Nothing left to walk to.
    MoveToCar = false;
    if (navAgent) navAgent->SetEnabled(false);
    return;
  }
  MoveToCarTimer += Engine::Time::FixedDeltaTime();
  // Speed is signed km/h; the limit is in m/s.
  if (std::fabs(vehicle->Speed()) / 3.6f > BlocketMoveToCarSpeed) {
    MoveToCarTimer = 0;
  } else if (MoveToCarTimer >= MoveToCarTimeout && hub->IsAbleToInteractWithVehicle()) {
    // After the timeout the player gets in without having reached the door, which keeps a blocked
    // path from holding the walk forever.
    if (navAgent) navAgent->SetEnabled(false);
    MoveToCar = false;
    hub->InteractionWithVehicle();
    return;
  }
  const Vector3 here = transform()->Position();
  if (Vector3::Distance(here, vehicle->transform()->Position()) > RangeToStop) {
    MoveToCar = false;
    if (navAgent) navAgent->SetEnabled(false);
  }
  // Any stick input takes control back at once and has the hub remove its obstacles.
  if (moveInput.SqrMagnitude() > 0) {
    MoveToCar = false;
    if (navAgent) navAgent->SetEnabled(false);
    hub->RemoveObstacles();
    return;
  }
  if (!navAgent) return;
  navAgent->SetEnabled(true);
  const Engine::Transform* door = CarToMove.Get();
  if (door) {
    navAgent->SetDestination(door->Position());
    // The squared distance is compared, so DistanceForDoor is a square too: a value of 4 means two
    // units.
    if ((door->Position() - here).SqrMagnitude() <= DistanceForDoor && hub->IsAbleToInteractWithVehicle()) {
      navAgent->SetEnabled(false);
      MoveToCar = false;
      hub->InteractionWithVehicle();
    }
  }
  // The agent only supplies the next point of the path; the body itself is moved by the
  // controller, through the smoothed direction in move.
  move = SmoothVelocityVector(SafeNormalized(navAgent->steeringTarget() - here));
}

void Player::SetParameterMode(const std::string& name) {
  if (CameraMode* m = mode.Get()) m->SetCameraConfigMode(name);
}

void Player::ApplyMoveState(MoveState prev) {
  // The panel and the near-wall camera are looked at on each call, even without a state change,
  // since they also depend on whether the player is enabled and on flyNearWalls.
  if (auto panel = SubPanelAfter(prev, state, Enabled()))
    UI::Controls::SetControlsSubPanelIfPresent(UI::ControlsType::Character, *panel);
  if (const ::AnimationController* ac = animController.Get())
    if (auto nearWallsMode = NearWallsMode(ac->flyNearWalls)) SetParameterMode(*nearWallsMode);
  // From here on everything belongs to a change of state, so the shake starts and stops once per
  // sprint.
  if (state == prev) return;
  if (auto parameterMode = ParameterModeOf(state, GetWeaponType() == Weapons::WeaponArchetype::Ranged))
    SetParameterMode(*parameterMode);
  if (state == MoveState::Sprint) StartSprintShake();
  if (prev == MoveState::Sprint) StopSprintShake();
}

// The order carries data: swimming is settled before drowning reads it, inputs before stamina, and
// the move state before the aim and the record that depend on it.
void Player::FixedUpdate() {
  Human::FixedUpdate();
  const float dt = Engine::Time::FixedDeltaTime();
  ::AnimationController* ac = animController.Get();
  // 2. Too high to fly.
  UI::DangerIndicator* banner = UI::DangerIndicator::Instance();
  if (ToHighToFly()) {
    // ToHighToFly is true only with a controller, so ac needs no check here. The damage is scaled
    // by the step and so is a rate per second.
    OnHit(DamageType::Instant, nullptr, ac->OverHighDamagePerTic * dt, Vector3::Zero(), Vector3::Zero(), 0);
    if (banner) banner->Activate(TooHighText);
  } else if (banner) {
    banner->Deactivate();
  }
  // 3. Water.
  IsSwiming = CheckSwiming();
  IsDrowning = CheckDrowning();
  if (Engine::ParticleSystem* water = WaterEffect.Get()) {
    const PlayerSurfaceSensor* sensor = Sensor();
    // The water effect follows the player at surface height, also while flying above water;
    // elsewhere it is paused and its particles are removed.
    if (sensor && (IsInWater || (IsFlying() && sensor->AboveWater()))) {
      const Vector3 p = transform()->Position();
      water->transform()->SetPosition({p.x, sensor->CurrWaterSurfaceHeight(), p.z});
      if (!water->IsPlaying()) water->Play();
    } else if (water->IsPlaying()) {
      water->Pause();
      water->Clear();
    }
  }
  // 4. A remote human is steered elsewhere.
  if (Remote) return;
  // 5-6. The camera mode and the inputs.
  CameraManager* cams = Cameras();
  // Fetched anew on each step, because ApplyMoveState writes its camera settings to whatever mode
  // is current.
  mode = cams ? cams->GetCurrentCameraMode() : nullptr;
  Input::InputManager& in = Input::InputManager::Instance();
  inputs.crouch = in.GetInput<bool>(InputType::Crouch, false);
  inputs.moveInput = in.GetInput<Vector2>(InputType::Move, Vector2::Zero());
  inputs.sprint = in.GetInput<bool>(InputType::Sprint, false);
  inputs.reset = in.GetInput<bool>(InputType::Reset, false);
  inputs.jump = in.GetInput<bool>(InputType::Jump, false);
  inputs.shootRope = in.GetInput<bool>(InputType::ShootRope, false);
  inputs.fly = in.GetInput<bool>(InputType::Fly, false);
  // 7. Stamina, then health regeneration.
  ProceedStamina();
  Health.DoFixedUpdate();
  // 8-11. The move vector.
  MoveToCarFunction(inputs.moveInput);
  Footsteps();
  // Only longer vectors are cut to one, so a diagonal of length 1.41 is no faster than straight
  // ahead and a half-pushed stick keeps its half speed.
  if (move.Magnitude() > 1) move = SafeNormalized(move);
  const bool walk = in.GetInput<bool>(InputType::Walk, false);
  // The walk input inverts the default: with WalkByDefault set, a released key gives 0.5 and a
  // held key gives 1.
  move = move * (walk != WalkByDefault ? 0.5f : 1.0f);
  // 12-13. Death and reset.
  if (Dead && cams && cams->GetCameraModeByType(Modes::Type::Dead) &&
      (!cams->GetCurrentCameraMode() || cams->GetCurrentCameraMode()->Type() != Modes::Type::Dead))
    cams->SetMode(Modes::Type::Dead);
  if (inputs.reset) {
    if (cams) cams->ResetCameraMode();
    Resurrect();
  }
  // 14. Attack and aim.
  const bool ranged = GetWeaponType() == Weapons::WeaponArchetype::Ranged;
  // Firing needs a living player and an animation state that permits shooting; without a
  // controller there is no attack.
  const bool attack = in.GetInput<bool>(InputType::Fire, false) && !Dead && ac && ac->CanShootInCurrentState();
  const bool aimRanged = in.GetInput<bool>(InputType::Aim, false) && !Dead && !inputs.shootRope && ac &&
                         (ac->AnimOnGround || IsFlying()) && ranged;
  AttackState& attackNow = UpdateAttackState(attack);
  if (attackNow.CanAttack)
    if (Weapons::WeaponController* wc = GetWeaponController()) wc->Attack();
  // 15-18. The move state and what follows it.
  const MoveState prev = state;
  const MoveStateQuery query{aimRanged || attackNow.Aim, ac && ac->AnimOnGround, ac && ac->UseSuperFly,
                             ac && ac->CanStartSuperFly(), Engine::Time::GameTime()};
  // prev was saved above because this call may change state, and ApplyMoveState needs both to see
  // the transition.
  if (ChooseMoveState(inputs, query)) ResetMoveState();
  ApplyMoveState(prev);
  // 19-21.
  attackNow.Aim = state == MoveState::Aim || state == MoveState::FlyAim;
  // Aiming follows the state that was chosen, not the raw input, so a state that outranks aiming
  // also lowers the weapon.
  Aim(attackNow.Aim);
  // A point 100 units along the view, which gives the controller a target rather than a direction.
  lookPos = transform()->Position() + LookVector() * 100;
  const PlayerInteractionsManager* hub = PlayerInteractionsManager::Instance();
  // attackNow is a reference to the shared attack state, so clearing it here also reaches the
  // controller through the pointer in the record.
  if (MoveToCar || (hub && hub->inVehicle) || IsSwiming) {
    attackNow.Aim = false;
    attackNow.CanAttack = false;
    attackNow.MeleeAttackState = CharacterController::MeleeAttackState::None;
    attackNow.RangedAttackState = CharacterController::RangedAttackState::None;
  }
  // 22. The body moves.
  if (!ac) return;
  ::AnimationController::Input record;
  record.camMove = move;
  record.inputMove = {inputs.moveInput.x, inputs.moveInput.y, 0};
  record.lookPos = lookPos;
  record.crouch = state == MoveState::Crouch;
  // Jump and sprint are held back during the walk to a vehicle, so they cannot break off the
  // approach.
  record.jump = inputs.jump && !MoveToCar;
  record.die = Dead;
  record.reset = inputs.reset;
  record.smoothAimRotation = false;
  record.sprint = inputs.sprint && !MoveToCar;
  record.shootRope = inputs.shootRope;
  record.fly = IsFlying();
  record.AttackState = &attackNow;
  ac->Move(record);
}

// ---- Hooks ----

void Player::Start() {
  Human::Start();
  // -1 marks a layer number not yet looked up; a value set beforehand is kept.
  if (smallDynamicLayerNumber == -1) smallDynamicLayerNumber = Engine::Layers::NameToLayer("SmallDynamic");
  playerInteractionsManager = PlayerInteractionsManager::Instance();
}

void Player::OnEnable() {
  Human::OnEnable();
  PlayerEnableEvent.Invoke();
  // The capsule is set upright again each time the player is switched on, for instance after a
  // ragdoll or a vehicle.
  if (::AnimationController* ac = animController.Get()) ac->SetCapsuleToVertical();
}

void Player::OnDisable() { PlayerDisableEvent.Invoke(); }

// ---- What later subsystems play ----

void Player::StartSprintShake() {
  EffectManager* effects = EffectManager::Instance();
  if (CameraEffects::CameraEffect* shake = effects ? effects->Create(CameraEffects::Type::SprintShake) : nullptr) {
    shake->Loop = true;
    shake->Play();
  }
}

void Player::StopSprintShake() {
  EffectManager* effects = EffectManager::Instance();
  if (CameraEffects::CameraEffect* shake = effects ? effects->Create(CameraEffects::Type::SprintShake) : nullptr)
    shake->Stop();
}

void Player::PlayFallEffect(float impactVelocity) {
  EffectManager* effects = EffectManager::Instance();
  if (!effects) return;
  auto* fall = effects->Create<CameraEffects::Fall>();
  // Set before Play so the effect starts with this landing's speed: plain vertical speed from
  // OnFallImpact, the weighted one from the superhero landing.
  fall->ImpactVelocity = impactVelocity;
  fall->Play();
}

void Player::LogAdEvent(const std::string& name) {
  if (Ads::KovrinAdManager* front = Ads::KovrinAdManager::Instance()) front->LogEvent(name);
}

}  // namespace Game::Character
