/*
 * Registers a cube for each kind of dropped pickup and tells the pickup manager which template
 * name serves which kind. Both functions use the same name constants, so what the manager holds
 * matches what the world has registered.
 */
#include "content/templates/Pickups.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "game/missions/pickups/PickUpManager.h"

namespace Content {

using namespace Engine;
using Game::GlobalComponent::HealthPackType;

namespace {

constexpr const char* kMoney = "MoneyPickUp";
constexpr const char* kPistolAmmo = "PistolAmmoPickUp";
// Ordered from small to large; both the sizes and the manager's entries go by this index.
constexpr const char* kHealthPacks[] = {"SmallHealthPack", "MediumHealthPack", "LargeHealthPack"};

// The builder keeps the name pointer, not a copy of the text, so pass a string that outlives the
// registration.
void Register(World& world, const char* name, float size) {
  world.RegisterTemplate(name, [name, size] {
    auto* go = GameObject::Create(name);
    GameObject* shape = CreatePrimitive(PrimitiveType::Cube, go->transform());
    // Raised by half its size so that it rests on the origin: a 0.25 cube sits at 0.125.
    shape->transform()->SetLocalPosition({0, size * 0.5f, 0});
    shape->transform()->SetLocalScale({size, size, size});
    go->AddComponent<Game::GlobalComponent::PickUp>()->kind = name;
    return go;
  });
}

}  // namespace

void RegisterPickupTemplates(World& world) {
  Register(world, kMoney, 0.25f);
  Register(world, kPistolAmmo, 0.2f);
  // Gives sizes 0.2, 0.3 and 0.4.
  for (int i = 0; i < 3; ++i) Register(world, kHealthPacks[i], 0.2f + 0.1f * static_cast<float>(i));
}

void ConfigurePickUps() {
  auto& pickups = Game::GlobalComponent::PickUpManager::Instance();
  pickups.MoneyPickups = {kMoney};
  pickups.BulletsPickups = {{Game::Weapons::AmmoTypes::Pistol, kPistolAmmo}};
  pickups.HealthPacks = {{HealthPackType::Small, kHealthPacks[0]},
                         {HealthPackType::Medium, kHealthPacks[1]},
                         {HealthPackType::Large, kHealthPacks[2]}};
}

}  // namespace Content
