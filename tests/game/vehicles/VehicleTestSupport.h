/*
 * Builds a complete drivable scene in the constructor of one fixture, so that a vehicle test only
 * has to borrow a car and press the controls. Layers, templates and managers come first, then the
 * control panels, the ground, the hero and a separate driver. One frame then runs before the
 * player is initialised, and the input axes are created last. After that a test calls LendCar,
 * sets Throttle or Steer and advances with Steps. The public pointers refer to objects of the
 * world and are not owned here.
 */
#pragma once
// A physics world with the game's layers, a pool, a player with driving stats and its hub, and the
// demo car template, for the vehicle tests.
#include <string>

#include "content/settings/ProjectLayers.h"
#include "content/templates/Car.h"
#include "engine/core/Templates.h"
#include "engine/input/VirtualInput.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/entities/EntityManager.h"
#include "game/characters/movement/AnimationController.h"
#include "game/characters/player/Player.h"
#include "game/characters/player/PlayerInteractionsManager.h"
#include "game/characters/player/PlayerManager.h"
#include "game/characters/sensors/PlayerSurfaceSensor.h"
#include "game/characters/stats/StatsList.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/missions/events/GameEventManager.h"
#include "game/ui/controls/ControlPanel.h"
#include "game/ui/controls/ControlsPanelManager.h"
#include "game/ui/menus/MenuPanelManager.h"
#include "game/vehicles/DrivableCar.h"
#include "game/vehicles/DriverStatus.h"
#include "game/weapons/WeaponController.h"
#include "tests/support/TestWorld.h"

namespace Game::Vehicle::Testing {

// Seconds per frame: Steps(50) advances the world by 50 x 0.02 = 1 s.
inline constexpr float kStep = 0.02f;

class VehicleWorld : public Engine::Testing::TestWorld {
 public:
  // The speed becomes the only value of its upgrade list. With withStats false both driving stats
  // are absent from the list, which is a different case from a value of 0.
  explicit VehicleWorld(float drivingMaxSpeed = 1, bool withStats = true) {
    using namespace Engine;
    // Layers are applied before any object is created, because the ground and the hero are put on
    // them by constant below.
    Content::ApplyLayers(world());
    Content::RegisterCarTemplates(world());
    GameObject::Create("PoolManager")->AddComponent<GlobalComponent::PoolManager>();
    GameObject::Create("GameEventManager")->AddComponent<GlobalComponent::GameEventManager>();
    // The two panels the cars switch between.
    GameObject* controls = GameObject::Create("Controls");
    // The character's panel with its ground and flight sub-panels.
    auto* character = GameObject::Create("Character", controls->transform())->AddComponent<UI::SubPanelsController>();
    character->ControlsType = UI::ControlsType::Character;
    // The order matters: index 1 is "Fly", the panel switched off below, so the hero begins with
    // "OnFoot".
    for (const char* sub : {"OnFoot", "Fly"})
      character->ControlPanels.emplace_back(GameObject::Create(sub, character->transform()));
    character->ControlPanels[1]->SetActive(false);
    GameObject::Create("Car", controls->transform())->AddComponent<UI::ControlPanel>()->ControlsType =
        UI::ControlsType::Car;
    // Find looks the panel up by name among the children, so "Character" has to exist already and
    // keep that name.
    controls->AddComponent<UI::MenuPanelManager>()->FirstOpen = controls->transform()->Find("Character")->gameObject();
    controls->AddComponent<UI::ControlsPanelManager>();
    GameObject* ground = GameObject::Create("Ground");
    // The box is 1 m thick, so a centre at -0.5 puts its top face at y = 0, where the hero and a
    // default car are placed.
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({1000, 1, 1000});
    ground->SetLayer(Content::Layer::Terrain);
    // The player, away from the cars until it gets in.
    hero = GameObject::Create("Hero");
    hero->SetLayer(Content::Layer::Character);
    hero->transform()->SetPosition({-20, 0, 0});
    auto* body = hero->AddComponent<Rigidbody>();
    body->SetMass(80);
    // Pitch and roll are frozen so that the capsule stays upright; yaw remains free for turning.
    body->SetConstraints(RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
    auto* capsule = hero->AddComponent<CapsuleCollider>();
    // A height of 1.8 around a centre at 0.9 spans 0 to 1.8, so the hero's origin is at its feet.
    capsule->SetCenter({0, 0.9f, 0});
    capsule->SetHeight(1.8f);
    capsule->SetRadius(0.3f);
    auto* sensor = hero->AddComponent<Character::PlayerSurfaceSensor>();
    hero->AddComponent<Weapons::WeaponController>();
    auto* animation = hero->AddComponent<::AnimationController>();
    animation->SurfaceSensor = sensor;
    hero->AddComponent<NavMeshAgent>();
    player = hero->AddComponent<Character::Player>();
    player->Faction = Character::Faction::Player;
    // The sensor is added before the player exists, so its reference back can only be filled in
    // here.
    sensor->player = player;
    player->BlockedLayerMask = Content::Masks::Of({Content::Layer::SimpleStaticObject});
    using Character::Stats::StatsList;
    player->stats.upgradeValues = {{"Health", StatsList::Health, {100}}, {"Stamina", StatsList::Stamina, {100}}};
    if (withStats) {
      player->stats.upgradeValues.push_back({"DrivingMaxSpeed", StatsList::DrivingMaxSpeed, {drivingMaxSpeed}});
      player->stats.upgradeValues.push_back({"CarAcceleration", StatsList::CarAcceleration, {1}});
    }
    auto* players = GameObject::Create("PlayerManager")->AddComponent<Character::PlayerManager>();
    players->Player = player;
    players->AnimationController = animation;
    hub = GameObject::Create("PlayerInteractionsManager")->AddComponent<Character::PlayerInteractionsManager>();
    driver = GameObject::Create("Driver")->AddComponent<DriverStatus>();
    driver->Faction = Character::Faction::Player;
    // The components get a frame to start in before Initialization runs on the player with the
    // stats set above.
    Frames(1, kStep);
    player->Initialization(true);
    input = VirtualInput::Current();
    input->CreateAxis("Vertical");
    input->CreateAxis("Horizontal");
  }

  void Steps(int n) { Frames(n, kStep); }
  void Throttle(float v) { input->SetAxis("Vertical", v); }
  void Steer(float v) { input->SetAxis("Horizontal", v); }

  // Without arguments the car stands at the origin, 20 m from the hero. The result is null if the
  // pool yields no object or the object has no DrivableCar.
  DrivableCar* LendCar(Engine::Vector3 at = {}, Engine::Quaternion rotation = Engine::Quaternion::Identity()) {
    Engine::GameObject* go = GlobalComponent::PoolManager::Instance().GetFromPool(
        Engine::Templates::Prototype(Content::kCarTemplate), at, rotation);
    return go ? go->GetComponent<DrivableCar>() : nullptr;
  }

  Engine::GameObject* hero = nullptr;
  Character::Player* player = nullptr;
  Character::PlayerInteractionsManager* hub = nullptr;
  // A driver that is not the player, for the body's own tests.
  DriverStatus* driver = nullptr;
  Engine::VirtualInput* input = nullptr;
};

}  // namespace Game::Vehicle::Testing
