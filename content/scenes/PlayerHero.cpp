#include "content/scenes/PlayerHero.h"

#include <cmath>
#include <memory>

#include "content/scenes/DemoButton.h"
#include "content/scenes/HeroAnimation.h"
#include "content/scenes/Slab.h"
#include "content/settings/ProjectLayers.h"
#include "content/templates/Ragdolls.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/ads/DravelRemoteConfig.h"
#include "game/characters/movement/AnimationController.h"
#include "game/characters/movement/ClimbingSensors.h"
#include "game/characters/player/Player.h"
#include "game/characters/player/PlayerInitializer.h"
#include "game/characters/rope/Rope.h"
#include "game/characters/sensors/DontGoThroughThings.h"
#include "game/characters/sensors/PlayerSurfaceSensor.h"
#include "game/foundation/profile/EnumNames.h"
#include "game/weapons/WeaponController.h"

namespace Content {

using namespace Engine;
using Game::Character::Player;
using Game::Character::PlayerMoveState;
using Game::Character::Stats::StatsList;
using Game::Character::Stats::StatsMas;

namespace {

constexpr float kMass = 70;
// A ledge this high lands a walk-off at about 15 m/s, above the 10 m/s that hurts.
constexpr float kLedgeHeight = 12;
constexpr float kRampLength = 30;

StatsMas Flat(StatsList stat, float value) {
  StatsMas s;
  s.name = Game::GlobalComponent::MemberName(stat);
  s.stat = stat;
  s.values.fill(value);
  return s;
}

const char* NameOf(PlayerMoveState s) {
  switch (s) {
    case PlayerMoveState::Default:
      return "Default";
    case PlayerMoveState::Aim:
      return "Aim";
    case PlayerMoveState::Crouch:
      return "Crouch";
    case PlayerMoveState::Sprint:
      return "Sprint";
    case PlayerMoveState::Fly:
      return "Fly";
    case PlayerMoveState::FlySprint:
      return "FlySprint";
    case PlayerMoveState::FlyAim:
      return "FlyAim";
  }
  return "?";
}

// Sets the player up on its first frame, when every scene object has woken.
class PlayerSetUp : public Component {
 public:
  void Start() override {
    if (auto* init = GetComponent<Game::Character::PlayerInitializer>()) init->Initialaize();
    // The rope buttons sit on the control panels, built apart from the hero.
    auto* controller = GetComponent<AnimationController>();
    if (!controller) return;
    // One search of the scenes for every button wanted.
    const std::vector<DemoButton*> buttons = FindObjectsOfType<DemoButton>(true);
    for (DemoButton* button : buttons)
      if (button->buttonName == "ShootRope") controller->ShootRopeButtons.emplace_back(button->gameObject());
    // The fly buttons, the ground panel's first: it is the one whose state the cooldown reads.
    for (const char* name : {"FlyButton", "LandButton"})
      for (DemoButton* button : buttons)
        if (button->buttonName == "Fly" && button->gameObject()->Name() == name)
          controller->FlyInputs.emplace_back(button->gameObject());
  }
};

}  // namespace

GameObject* BuildPlayerHero(const std::string& name, Vector3 position, Quaternion rotation) {
  auto* hero = GameObject::Create(name);
  hero->SetTag(std::string(Tag::Player));
  hero->SetLayer(Layer::Character);
  hero->transform()->SetPosition(position);
  hero->transform()->SetRotation(rotation);
  AddHeroAnimation(hero);
  auto* body = hero->AddComponent<Rigidbody>();
  body->SetMass(kMass);
  body->SetConstraints(RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
  auto* capsule = hero->AddComponent<CapsuleCollider>();
  capsule->SetCenter({0, 0.9f, 0});
  capsule->SetHeight(1.8f);
  capsule->SetRadius(0.3f);
  auto* sensor = hero->AddComponent<Game::Character::PlayerSurfaceSensor>();
  sensor->DebugLog = true;
  sensor->PSS_DebugLog = true;
  sensor->TransformPositionOffset = {0, 0.5f, 0};
  sensor->SurfaceLayerMask = Masks::Ground | Masks::Of({Layer::Water});
  auto* agent = hero->AddComponent<NavMeshAgent>();
  // The agent only plans the walk to a vehicle; the body moves by the movement controller.
  agent->updatePosition = false;
  agent->updateRotation = false;
  hero->AddComponent<Game::Weapons::WeaponController>();
  auto* controller = hero->AddComponent<AnimationController>();
  controller->advancedSettings.GroundLayerMask = Masks::Ground;
  // Without friction while moving, a climb slides up the wall it presses against; standing still
  // holds on a slope.
  auto slippery = std::make_shared<PhysicMaterial>("HeroMoving", 0, 0);
  slippery->SetFrictionCombine(PhysicMaterialCombine::Minimum);
  controller->advancedSettings.zeroFrictionMaterial = slippery;
  auto grippy = std::make_shared<PhysicMaterial>("HeroStanding", 1, 1);
  grippy->SetFrictionCombine(PhysicMaterialCombine::Maximum);
  controller->advancedSettings.highFrictionMaterial = grippy;
  controller->SurfaceSensor = sensor;
  // A flat jump lands at its take-off speed; below 10 m/s it does not hurt.
  controller->jumpPower = 6;
  // The rope, shot from the right hand: a thin line drawn in its own space toward the target.
  controller->useRope = true;
  controller->EnableClimbWalls = true;
  controller->UseSuperFly = true;
  // The flight item's collision immunity: flying into a wall does not knock the hero down.
  controller->RDCollInvulOnFly = true;
  controller->ObstaclesLayerMask = Masks::VaultObstacles;
  // The vault's pull onto the obstacle takes about a fifth (low) or a third (medium) of a second.
  controller->advancedSettings.climbVelocityLow = 12;
  controller->advancedSettings.climbVelocityMedium = 18;
  // Head and body toward the look point: a glance while idle, the chest with the aim, less of it in
  // flight where the body already leans into the aim.
  controller->advancedSettings.IdlelookAtWeights = {1, 0.1f, 0.6f, 0, 0.6f};
  controller->advancedSettings.AimlookAtWeights = {1, 0.6f, 1, 0, 0.5f};
  controller->advancedSettings.FlyAimlookAtWeights = {1, 0.3f, 0.8f, 0, 0.5f};
  // The climbing rays, at chest height and at the knees, along the hero's forward; walls are what
  // the rope climbs.
  GameObject* sensors = GameObject::Create("ClimbingSensors", hero->transform());
  auto* climbing = sensors->AddComponent<Game::Character::CharacterController::ClimbingSensors>();
  climbing->playerTransform = hero->transform();
  climbing->HookLayerMask = Masks::RopeWalls;
  GameObject* top = GameObject::Create("TopPoint", sensors->transform());
  top->transform()->SetLocalPosition({0, 1.6f, 0.2f});
  GameObject* bottom = GameObject::Create("BottomPoint", sensors->transform());
  bottom->transform()->SetLocalPosition({0, 0.7f, 0.2f});
  climbing->TopPoint = top->transform();
  climbing->BottomPoint = bottom->transform();
  controller->StaminaCost = 10;
  controller->WallsLayerMask = Masks::RopeWalls;
  controller->DragLayerMask = Masks::RopeDrag;
  controller->DoNotShootThroughThisLayerMask = Masks::RopeDoNotShootThrough;
  GameObject* hand = GameObject::Create("RopeHand", hero->transform());
  hand->transform()->SetLocalPosition({0.3f, 1.3f, 0.2f});
  GameObject* ropeObject = GameObject::Create("Rope", hero->transform());
  auto* line = ropeObject->AddComponent<LineRenderer>();
  line->SetUseWorldSpace(false);
  line->SetStartWidth(0.03f);
  line->SetEndWidth(0.03f);
  line->SetSharedMaterial(RopeNamespace::Rope::CreateMaterial());
  auto* rope = ropeObject->AddComponent<RopeNamespace::Rope>();
  rope->HookPlaceholder = hand->transform();
  controller->rope = rope;
  auto* guard = hero->AddComponent<Game::Character::DontGoThroughThings>();
  guard->layerMask = Masks::Ground;
  auto* player = hero->AddComponent<Player>();
  player->Faction = Game::Character::Faction::Player;
  // Shots at the hero and its melee check in front aim at the chest.
  player->SetNPCShootVectorOffset({0, 1.4f, 0});
  sensor->player = player;
  const float health = static_cast<float>(Game::Ads::DravelRemoteConfig::player_max_health);
  player->stats.upgradeValues = {
      Flat(StatsList::Health, health),       Flat(StatsList::HealthRegeneration, 2),
      Flat(StatsList::Stamina, 100),         Flat(StatsList::SuperFlySprintStaminaCost, 0.4f),
      Flat(StatsList::SuperFlySpeedMult, 1), Flat(StatsList::MeleeWeaponAttackSpeed, 1)};
  // The sprint drains 100 stamina in about 17 s in the demo, so a run up the ramp shows it.
  player->StaminaPerSprint = 6;
  player->StaminaPerSwim = 4;
  player->Ragdoll = BuildHumanoidRagdoll("HeroRagdoll");
  player->RagdollWakeUper = Templates::Prototype(kRagdollWakeUperTemplate);
  hero->AddComponent<Game::Character::PlayerInitializer>();
  hero->AddComponent<PlayerSetUp>();
  return hero;
}

std::vector<Ref<Transform>> BuildPlayerDemoProps(Vector3 heroStart) {
  // Ahead of the start: a ramp rising along the walk to the ledge's top, which ends in a drop.
  const float angle = std::atan2(kLedgeHeight, kRampLength);
  const float rampRun = kRampLength;
  const Vector3 foot = heroStart + Vector3{0, 0, 6};
  const float slope = std::sqrt(rampRun * rampRun + kLedgeHeight * kLedgeHeight);
  Slab("LedgeRamp", foot + Vector3{0, kLedgeHeight / 2 - 0.25f, rampRun / 2}, {4, 0.5f, slope},
       Quaternion::Euler(-angle * Mathf::Rad2Deg, 0, 0));
  Slab("Ledge", foot + Vector3{0, kLedgeHeight / 2, rampRun + 2}, {4, kLedgeHeight, 4});
  // For the rope: a climbable tower left of the walk, its face toward the start, and loose crates to
  // yank in.
  Slab("RopeTower", heroStart + Vector3{-11, 8, 8}, {2, 16, 16})->SetLayer(Layer::ComplexStaticObject);
  // A glass pane a metre off the tower's far end: a rope shot through it fails there.
  GameObject* glass = Slab("RopeGlass", heroStart + Vector3{-9, 2, 14}, {0.05f, 4, 4});
  glass->SetLayer(Layer::SimpleStaticObject);
  auto glassLook = Material::Create("Standard");
  glassLook->SetColor(Color(0.6f, 0.8f, 0.9f, 1));
  glass->GetComponent<MeshRenderer>()->SetMaterial(glassLook);
  // One crate stands high on a beam out of the tower, over the ramp's foot, one on the ground beside
  // the walk. The beam is on the terrain layer, which the rope passes through, and high enough that
  // a flight to the tower passes under it.
  Slab("RopeCrateBeam", heroStart + Vector3{-5.9f, 10.5f, 6.7f}, {8.2f, 0.4f, 0.6f})->SetLayer(Layer::Terrain);
  const Vector3 crates[] = {heroStart + Vector3{-2.3f, 11.2f, 6.7f}, heroStart + Vector3{4, 0.5f, 4}};
  std::vector<Ref<Transform>> built;
  for (int i = 0; i < 2; ++i) {
    GameObject* crate = Slab(i == 0 ? "RopeCrate0" : "RopeCrate1", crates[i], {1, 1, 1});
    crate->SetLayer(Layer::SmallDynamic);
    crate->AddComponent<Rigidbody>()->SetMass(20);
    built.emplace_back(crate->transform());
  }
  // A roof right of the ramp's foot, high enough to glide from. On the static props' layer, so the
  // climbing rays (they look for the rope's walls) pass it by.
  Slab("GlideRoof", heroStart + Vector3{10.5f, 6, 15}, {7, 12, 8})->SetLayer(Layer::SimpleStaticObject);
  // Boxes to vault: a low one in front of the tower's face, beside the parked car's drive and clear
  // of the rope's flight to the tower, and a medium one right of the ramp.
  Slab("VaultBoxLow", heroStart + Vector3{-4.8f, 0.4f, 7.5f}, {1.2f, 0.8f, 5})->SetLayer(Layer::SimpleStaticObject);
  Slab("VaultBoxMedium", heroStart + Vector3{4, 0.65f, 16}, {1.2f, 1.3f, 4})->SetLayer(Layer::SimpleStaticObject);
  return built;
}

void PlayerMonitor::LogRopeStage() {
  const Player* p = player.Get();
  const AnimationController* controller = p ? p->animController.Get() : nullptr;
  if (!controller || static_cast<int>(controller->ropeState) == ropeStage_) return;
  ropeStage_ = static_cast<int>(controller->ropeState);
  static constexpr const char* kStages[] = {"FlyStarting", "DragStarting", "Flying", "Default"};
  const Vector3 at = p->transform()->Position();
  float nearest = Mathf::Infinity;
  for (const Ref<Transform>& crate : crates)
    if (const Transform* t = crate.Get()) nearest = std::min(nearest, Vector3::Distance(t->Position(), at));
  if (nearest == Mathf::Infinity)
    Log::Info("Rope stage {0}", kStages[ropeStage_]);
  else
    Log::Info("Rope stage {0}, nearest crate {1:.1f} m", kStages[ropeStage_], nearest);
}

void PlayerMonitor::FixedUpdate() {
  LogRopeStage();
  const Player* p = player.Get();
  if (!p) return;
  const float health = p->Health.Current, stamina = p->stats.stamina.Current;
  const bool changed = !logged_ || p->state != state_ || p->IsSwiming != swimming_ || p->Dead != dead_ ||
                       std::fabs(health - health_) >= healthStep || std::fabs(stamina - stamina_) >= staminaStep;
  if (!changed) return;
  logged_ = true;
  state_ = p->state;
  swimming_ = p->IsSwiming;
  dead_ = p->Dead;
  health_ = health;
  stamina_ = stamina;
  const Vector3 at = p->transform()->Position();
  Log::Info("Player {0}{1}{2}: health {3:.0f}, stamina {4:.0f} at ({5:.1f}, {6:.1f}, {7:.1f})", NameOf(state_),
            swimming_ ? " swimming" : "", dead_ ? " dead" : "", health, stamina, at.x, at.y, at.z);
}

}  // namespace Content
