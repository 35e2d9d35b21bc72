/*
 * Registers the walking controller and the two civilians, and lists the civilians' prototypes by
 * faction. Each pedestrian's builder puts body, capsule, health and BaseNPC on one object, then
 * looks up the controller's prototype by name and dresses the object as a mannequin. The
 * controller template therefore has to be available by the time a pedestrian is built.
 */
#include "content/templates/Pedestrians.h"

#include "content/settings/ProjectLayers.h"
#include "content/templates/Mannequin.h"
#include "engine/animation/AnimationLibrary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/damage/HitEntity.h"
#include "game/characters/factions/Faction.h"
#include "game/city/population/BaseNPC.h"
#include "game/city/population/PedestrianHumanoidController.h"

namespace Content {

using namespace Engine;
using Game::Character::BaseNPC;

namespace {

// The second civilian keeps the pedestrians' skin, trousers and shoes under a teal shirt.
constexpr MannequinPalette kSecondPedestrianPalette{
    kPedestrianPalette.skin, {0.2f, 0.5f, 0.55f}, kPedestrianPalette.bottom, kPedestrianPalette.shoes};
// Runs parallel to kPedestrianTemplates: entry i is the palette of template i, so a new template
// name needs a new palette here too.
constexpr const MannequinPalette* kPalettes[] = {&kPedestrianPalette, &kSecondPedestrianPalette};

constexpr float kHeight = 1.8f;
constexpr float kRadius = 0.3f;
constexpr float kHealth = 100;

GameObject* BuildPedestrian(const char* name, const MannequinPalette& palette) {
  auto* go = GameObject::Create(name);
  go->SetLayer(Layer::Character);
  // Moved by its controller, seen by the lane checks and the guns.
  auto* body = go->AddComponent<Rigidbody>();
  body->SetIsKinematic(true);
  auto* capsule = go->AddComponent<CapsuleCollider>();
  capsule->SetHeight(kHeight);
  capsule->SetRadius(kRadius);
  // Centred at 0.9, the 1.8 tall capsule spans y 0 to 1.8, which keeps the object's origin at the
  // feet.
  capsule->SetCenter({0, kHeight / 2, 0});
  auto* status = go->AddComponent<Game::Character::HitEntity>();
  status->Faction = Game::Character::Faction::Civilian;
  status->Health.Setup(kHealth, kHealth);
  auto* npc = go->AddComponent<BaseNPC>();
  npc->StatusNpc = status;
  // The entry points at the component on the controller's prototype, not at one on this
  // pedestrian. Without a prototype no entry is added.
  if (GameObject* controller = Templates::Prototype(kPedestrianControllerTemplate))
    npc->Controllers.push_back(
        {BaseNPC::NPCControllerType::Pedestrian, controller->GetComponent<Game::Character::BaseControllerNPC>()});
  // Must name the same type as the entry pushed above.
  npc->QuietControllerType = BaseNPC::NPCControllerType::Pedestrian;
  // Without a rig the library has logged why; the pedestrian still walks, unseen.
  if (const auto rig = AnimationLibrary::GetAvatar("humanoid")) BuildMannequin(*rig, go->transform(), palette);
  return go;
}

}  // namespace

void RegisterPedestrianTemplates(World& world) {
  world.RegisterTemplate(kPedestrianControllerTemplate, [] {
    auto* go = GameObject::Create(kPedestrianControllerTemplate);
    go->AddComponent<Game::Character::PedestrianHumanoidController>();
    return go;
  });
  // The builder captures i by value because the loop variable is gone once the loop ends.
  for (std::size_t i = 0; i < kPedestrianTemplates.size(); ++i)
    world.RegisterTemplate(kPedestrianTemplates[i],
                           [i] { return BuildPedestrian(kPedestrianTemplates[i], *kPalettes[i]); });
}

// Returns prototypes in the order of kPedestrianTemplates and leaves out those not found. The
// faction must match exactly, capital letter included.
std::vector<GameObject*> PedestrianTemplatesOf(std::string_view faction) {
  std::vector<GameObject*> found;
  if (faction != "Civilian") return found;
  for (const char* name : kPedestrianTemplates)
    if (GameObject* prototype = Templates::Prototype(name)) found.push_back(prototype);
  return found;
}

}  // namespace Content
