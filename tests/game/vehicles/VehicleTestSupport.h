#pragma once
// A physics world with the game's layers, a pool, a player hub with driving stats and the demo car
// template, for the vehicle tests.
#include <string>

#include "content/settings/ProjectLayers.h"
#include "content/templates/Car.h"
#include "engine/core/Templates.h"
#include "engine/input/VirtualInput.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/entities/EntityManager.h"
#include "game/characters/player/PlayerInteractionsManager.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/missions/events/GameEventManager.h"
#include "game/ui/controls/ControlPanel.h"
#include "game/ui/controls/ControlsPanelManager.h"
#include "game/ui/menus/MenuPanelManager.h"
#include "game/vehicles/DrivableCar.h"
#include "game/vehicles/DriverStatus.h"
#include "tests/support/TestWorld.h"

namespace Game::Vehicle::Testing {

inline constexpr float kStep = 0.02f;

class VehicleWorld : public Engine::Testing::TestWorld {
 public:
  explicit VehicleWorld(float drivingMaxSpeed = 1, bool withStats = true) {
    using namespace Engine;
    Content::ApplyLayers(world());
    Content::RegisterCarTemplates(world());
    GameObject::Create("PoolManager")->AddComponent<GlobalComponent::PoolManager>();
    GameObject::Create("GameEventManager")->AddComponent<GlobalComponent::GameEventManager>();
    // The two panels the cars switch between.
    GameObject* controls = GameObject::Create("Controls");
    for (auto [name, type] :
         {std::pair{"Character", UI::ControlsType::Character}, std::pair{"Car", UI::ControlsType::Car}})
      GameObject::Create(name, controls->transform())->AddComponent<UI::ControlPanel>()->ControlsType = type;
    controls->AddComponent<UI::MenuPanelManager>()->FirstOpen = controls->transform()->Find("Character")->gameObject();
    controls->AddComponent<UI::ControlsPanelManager>();
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({1000, 1, 1000});
    ground->SetLayer(Content::Layer::Terrain);
    hero = GameObject::Create("Hero");
    auto* capsule = hero->AddComponent<CapsuleCollider>();
    capsule->SetIsTrigger(true);
    capsule->SetCenter({0, 0.9f, 0});
    capsule->SetHeight(1.8f);
    GameObject* hubObject = GameObject::Create("PlayerInteractionsManager");
    hub = hubObject->AddComponent<Character::PlayerInteractionsManager>();
    hub->Character = hero;
    auto* driver = GameObject::Create("Driver", hubObject->transform())->AddComponent<DriverStatus>();
    driver->Faction = Character::Faction::Player;
    hub->DriverStatus = driver;
    hub->ExitBlockingLayers = Content::Masks::Of({Content::Layer::SimpleStaticObject});
    using Character::Stats::StatsList;
    if (withStats)
      hub->stats.upgradeValues = {{"DrivingMaxSpeed", StatsList::DrivingMaxSpeed, {drivingMaxSpeed}},
                                  {"CarAcceleration", StatsList::CarAcceleration, {1}}};
    input = VirtualInput::Current();
    input->CreateAxis("Vertical");
    input->CreateAxis("Horizontal");
  }

  void Steps(int n) { Frames(n, kStep); }
  void Throttle(float v) { input->SetAxis("Vertical", v); }
  void Steer(float v) { input->SetAxis("Horizontal", v); }

  DrivableCar* LendCar(Engine::Vector3 at = {}, Engine::Quaternion rotation = Engine::Quaternion::Identity()) {
    Engine::GameObject* go = GlobalComponent::PoolManager::Instance().GetFromPool(
        Engine::Templates::Prototype(Content::kCarTemplate), at, rotation);
    return go ? go->GetComponent<DrivableCar>() : nullptr;
  }

  Engine::GameObject* hero = nullptr;
  Character::PlayerInteractionsManager* hub = nullptr;
  Engine::VirtualInput* input = nullptr;
};

}  // namespace Game::Vehicle::Testing
