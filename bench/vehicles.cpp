// Car driving costs: one fixed step of the world with 1, 10 and 50 cars driven through their lent
// controllers on a plane (pull force, wheel torques, gears, engine pitch, anti-roll), reported per car;
// and the same step with and without the wheel looks following their wheels each frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "content/settings/ProjectLayers.h"
#include "content/templates/Car.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/input/VirtualInput.h"
#include "engine/physics/Collider.h"
#include "game/characters/player/Player.h"
#include "game/characters/player/PlayerInteractionsManager.h"
#include "game/characters/player/PlayerManager.h"
#include "game/characters/stats/StatsList.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/ui/controls/ControlPanel.h"
#include "game/ui/controls/ControlsPanelManager.h"
#include "game/ui/menus/MenuPanelManager.h"
#include "game/vehicles/DrivableCar.h"
#include "game/vehicles/DriverStatus.h"
#include "game/vehicles/controllers/SimpleWheelController.h"

using namespace Engine;

namespace {

constexpr float kStep = 0.02f;

struct Traffic {
  World world;
  std::vector<Game::Vehicle::DrivableCar*> lent;

  // The mean forward speed, to show the cars are driving.
  double MeanKmh() const {
    double sum = 0;
    for (const auto* car : lent) sum += car->Speed();
    return lent.empty() ? 0 : sum / static_cast<double>(lent.size());
  }

  explicit Traffic(int cars) {
    Log::SetMinimumLevel(LogLevel::Warning);
    Content::ApplyLayers(world);
    Content::RegisterCarTemplates(world);
    GameObject::Create("PoolManager")->AddComponent<Game::GlobalComponent::PoolManager>();
    GameObject* controls = GameObject::Create("Controls");
    for (auto [name, type] :
         {std::pair{"Character", Game::UI::ControlsType::Character}, std::pair{"Car", Game::UI::ControlsType::Car}})
      GameObject::Create(name, controls->transform())->AddComponent<Game::UI::ControlPanel>()->ControlsType = type;
    controls->AddComponent<Game::UI::MenuPanelManager>()->FirstOpen =
        controls->transform()->Find("Character")->gameObject();
    controls->AddComponent<Game::UI::ControlsPanelManager>();
    GameObject* ground = GameObject::Create("Ground");
    ground->SetLayer(Content::Layer::Terrain);
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({4000, 1, 4000});
    GameObject::Create("Hub")->AddComponent<Game::Character::PlayerInteractionsManager>();
    // The player only lends its driving stats here; its own step rests.
    auto* player = GameObject::Create("Player")->AddComponent<Game::Character::Player>();
    player->SetEnabled(false);
    using Game::Character::Stats::StatsList;
    player->stats.upgradeValues = {{"DrivingMaxSpeed", StatsList::DrivingMaxSpeed, {1}},
                                   {"CarAcceleration", StatsList::CarAcceleration, {1}}};
    GameObject::Create("PlayerManager")->AddComponent<Game::Character::PlayerManager>()->Player = player;
    auto* driver = GameObject::Create("Driver")->AddComponent<Game::Vehicle::DriverStatus>();
    auto& pool = Game::GlobalComponent::PoolManager::Instance();
    pool.InitPoolingPrefab(Templates::Prototype(Content::kCarTemplate), cars);
    pool.InitPoolingPrefab(Templates::Prototype(Content::kCarControllerTemplate), cars);
    pool.InitPoolingPrefab(Templates::Prototype(Content::kCarInteriorTemplate), cars);
    for (int i = 0; i < cars; ++i) {
      const Vector3 at{static_cast<float>(i % 10) * 12 - 54, 0.05f, static_cast<float>(i / 10) * 40};
      GameObject* go = pool.GetFromPool(Templates::Prototype(Content::kCarTemplate), at, Quaternion::Identity());
      lent.push_back(go->GetComponent<Game::Vehicle::DrivableCar>());
    }
    world.Step(kStep);
    for (auto* car : lent) car->Drive(driver);
    VirtualInput* input = VirtualInput::Current();
    input->CreateAxis("Vertical");
    input->CreateAxis("Horizontal");
    input->SetAxis("Vertical", 0.6f);
    input->SetAxis("Horizontal", 0.2f);
    // Under way, in a gear, before the measured steps.
    for (int i = 0; i < 100; ++i) world.Step(kStep);
  }
};

void BM_DrivenCarsFixedStep(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  Traffic traffic(cars);
  for (auto _ : state) traffic.world.Step(kStep);
  state.SetItemsProcessed(state.iterations() * cars);
  state.SetLabel("items = cars");
  state.counters["mean_kmh"] = traffic.MeanKmh();
}
BENCHMARK(BM_DrivenCarsFixedStep)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

// Without looks, each wheel's follower has no model to pose and returns at once; the physics is the
// same, so the difference is the looks' per-frame cost.
void BM_DrivenCarsWheelLooks(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  const bool looks = state.range(1) != 0;
  Traffic traffic(cars);
  if (!looks)
    for (auto* car : traffic.lent)
      for (auto* follower : car->GetComponentsInChildren<Game::Vehicle::SimpleWheelController>(true))
        follower->WheelModel.Reset();
  for (auto _ : state) traffic.world.Step(kStep);
  state.SetItemsProcessed(state.iterations() * cars);
  state.SetLabel(looks ? "with wheel looks" : "without wheel looks");
  state.counters["mean_kmh"] = traffic.MeanKmh();
}
BENCHMARK(BM_DrivenCarsWheelLooks)
    ->ArgsProduct({{10, 50}, {0, 1}})
    ->ArgNames({"cars", "looks"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
