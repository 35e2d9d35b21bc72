/*
 * Puts one humanoid in the yard and walks it into the car's way. BuildYardHumanoid assembles the
 * body, physics, animator, controller and ragdoll. DemoHumanDriver initializes the human and the
 * controller in Start, then on fixed steps picks a direction, packs it into an
 * AnimationController::Input and hands it to Move. AnimStateMonitor polls the controllers
 * separately and logs a state, named by NameOf, when it differs from the last one logged.
 */
#include "content/scenes/HumanDemo.h"

#include <algorithm>

#include "content/settings/ProjectLayers.h"
#include "content/templates/Mannequin.h"
#include "content/templates/Ragdolls.h"
#include "engine/animation/AnimationLibrary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/humans/Human.h"
#include "game/characters/movement/AnimationController.h"
#include "game/characters/sensors/SurfaceSensor.h"

namespace Content {

using namespace Engine;
using Game::Character::CharacterController::AnimState;

namespace {

// The switch has no default label, so compilers that check enum switches can point out a state
// added without a name; at run time such a state shows as a question mark.
const char* NameOf(AnimState s) {
  switch (s) {
    case AnimState::Move:
      return "Move";
    case AnimState::MoveAim:
      return "MoveAim";
    case AnimState::Crouch:
      return "Crouch";
    case AnimState::Death:
      return "Death";
    case AnimState::Obstacle:
      return "Obstacle";
    case AnimState::Jump:
      return "Jump";
    case AnimState::WallClimb:
      return "WallClimb";
    case AnimState::GetInOutVehicle:
      return "GetInOutVehicle";
    case AnimState::Fly:
      return "Fly";
    case AnimState::FlyAim:
      return "FlyAim";
  }
  return "?";
}

}  // namespace

void DemoHumanDriver::Start() {
  if (auto* human = GetComponent<Game::Character::Human>()) human->Initialization(true);
  if (auto* controller = GetComponent<AnimationController>()) controller->Initialization();
  // The human plays its own footsteps; the clips' marks have nothing more to do here.
  AnimationEventHandlers::On(gameObject()).Register("Footstep", [](const AnimationEvent&) {});
}

void DemoHumanDriver::FixedUpdate() {
  auto* controller = GetComponent<AnimationController>();
  auto* human = GetComponent<Game::Character::Human>();
  // The empty check also protects the index and the modulo below, which would divide by zero.
  if (!controller || !human || waypoints.empty()) return;
  Vector3 to = waypoints[next_] - transform()->Position();
  to.y = 0;
  if (to.Magnitude() < arriveDistance) {
    // With two waypoints next_ runs 0, 1, 0, which gives the walk up and down. The direction is
    // worked out again below, so this same step already heads for the new point.
    next_ = (next_ + 1) % waypoints.size();
    Log::Info("{0} walks to ({1:.0f}, {2:.0f})", Name(), waypoints[next_].x, waypoints[next_].z);
    to = waypoints[next_] - transform()->Position();
    to.y = 0;
  }
  const Transform* danger = hazard.Get();
  const bool near = danger && Vector3::Distance(danger->Position(), transform()->Position()) < stepInRange;
  if (near && !steppingIn_) Log::Info("{0} steps into the way of {1}", Name(), danger->Name());
  steppingIn_ = near;
  if (near) {
    // At a run to the nearest point of the hazard's way ahead, then straight at it.
    const Vector3 ahead = danger->Forward();
    // How far in front of the hazard the human stands, measured along its forward direction. With
    // the hazard at the origin facing +z and the human at (3, 0, 5), along is 5 and the target (0,
    // 0, 5), three to the side. Behind the hazard the dot product is negative and clamps to 0,
    // which makes the hazard's own position the target.
    const float along = std::max(0.0f, Vector3::Dot(transform()->Position() - danger->Position(), ahead));
    to = danger->Position() + ahead * along - transform()->Position();
    to.y = 0;
    if (to.Magnitude() < 1) {
      to = danger->Position() - transform()->Position();
      to.y = 0;
    }
  }
  AnimationController::Input input;
  input.camMove = to.Normalized();
  // The heading travels in camMove; inputMove stays constant, and lookPos lies 100 units along the
  // heading, so the human looks where it goes.
  input.inputMove = {0, 1, 0};
  input.lookPos = transform()->Position() + input.camMove * 100;
  input.sprint = near;
  input.AttackState = &human->UpdateAttackState(false);
  controller->Move(input);
  human->Footsteps();
}

void AnimStateMonitor::Start() {
  // The true includes inactive objects, so a character that is switched on later is watched as
  // well.
  for (AnimationController* c : FindObjectsOfType<AnimationController>(true)) watched_.push_back({c});
}

void AnimStateMonitor::Update() {
  for (Watched& w : watched_) {
    const AnimationController* c = w.controller.Get();
    // Skipping leaves shown and state as they were, so a character that comes back in the same
    // state is not logged again.
    if (!c || !c->gameObject()->ActiveInHierarchy()) continue;
    // Without shown, a character whose first state equals the default value of state would never
    // have it logged.
    if (w.shown && w.state == c->CurAnimState()) continue;
    w.shown = true;
    w.state = c->CurAnimState();
    Log::Debug("AnimState {0}: {1}", c->Name(), NameOf(w.state));
  }
}

void BuildYardHumanoid(Transform* yard, GameObject* car) {
  // Both are fetched before anything is changed: if either is missing, no humanoid is built and
  // the car keeps its layers.
  auto rig = AnimationLibrary::GetAvatar("humanoid");
  auto controllerData = AnimationLibrary::GetController("humanoid");
  if (!rig || !controllerData) return;  // the library has logged why
  // What hits the humanoid must be on BigDynamic, as the city's vehicles are.
  for (auto* box : car->GetComponentsInChildren<BoxCollider>()) box->gameObject()->SetLayer(Layer::BigDynamic);

  // On the car's way out to its first corner, beyond the damage meter.
  const Vector3 a = yard->TransformPoint({12.5f, 0, 12.5f});
  const Vector3 b = yard->TransformPoint({9.5f, 0, 9.5f});
  GameObject* go = GameObject::Create("DemoHumanoid", yard);
  go->SetLayer(Layer::Character);
  go->transform()->SetPosition(a);
  BuildMannequin(*rig, go->transform(), kPedestrianPalette);
  auto* body = go->AddComponent<Rigidbody>();
  body->SetMass(70);
  // Keeps the capsule from tipping over while leaving it free to turn about the vertical axis.
  body->SetConstraints(RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
  auto* capsule = go->AddComponent<CapsuleCollider>();
  capsule->SetHeight(1.8f);
  capsule->SetRadius(0.3f);
  auto* sensor = go->AddComponent<Game::Character::SurfaceSensor>();
  sensor->TransformPositionOffset = {0, 0.5f, 0};
  sensor->SurfaceLayerMask = Masks::Ground | Masks::Of({Layer::Water});
  auto* animator = go->AddComponent<Animator>();
  animator->SetAvatar(rig);
  animator->SetRuntimeAnimatorController(controllerData);
  // Steps the animator with physics, in time with the driver, which calls Move from FixedUpdate.
  animator->updateMode = AnimatorUpdateMode::AnimatePhysics;
  auto* controller = go->AddComponent<AnimationController>();
  controller->advancedSettings.GroundLayerMask = Masks::Ground;
  auto* human = go->AddComponent<Game::Character::Human>();
  // The demo car's contacts also hurt; enough health for a few knock-downs.
  human->Health.Max = 600;
  human->Ragdoll = BuildHumanoidRagdoll("DemoHumanoidRagdoll", kPedestrianPalette);
  human->RagdollWakeUper = Templates::Prototype(kRagdollWakeUperTemplate);
  auto* driver = go->AddComponent<DemoHumanDriver>();
  // The human starts at a, so b comes first; with a first it would count as arrived on its first
  // step.
  driver->waypoints = {b, a};
  driver->hazard = car->transform();
  GameObject::Create("AnimStateMonitor")->AddComponent<AnimStateMonitor>();
}

}  // namespace Content
