/*
 * Chooses the skeletons for a player at the wheel and keeps a pooled car cabin consistent between
 * loans. Init colours the cabin through the hub's last vehicle, so that reference must be set
 * before Init runs; DeInit copies the template's transforms back.
 */
#include "game/vehicles/controllers/VehicleSpecific.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/characters/player/PlayerInteractionsManager.h"
#include "game/foundation/helpers/Utils.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/vehicles/DrivableVehicle.h"

namespace Game::Vehicle {

// The player-only skeleton is optional; without it the player shares the common one, which may
// itself be null.
Engine::Transform* VehicleSpecific::PlayerSkeleton() const {
  return PlayerOnlySkeleton ? PlayerOnlySkeleton.Get() : Skeleton.Get();
}

Engine::Transform* VehicleSpecific::PlayerDeadSkeleton() const {
  return PlayerOnlyDeadSkeleton ? PlayerOnlyDeadSkeleton.Get() : SkeletonDead.Get();
}

void CarSpecific::Init() {
  if (BodyRenderers.empty()) return;
  auto* hub = Character::PlayerInteractionsManager::Instance();
  if (DrivableVehicle* vehicle = hub ? hub->LastDrivableVehicle.Get() : nullptr)
    vehicle->ChangeBodyColor(BodyRenderers);
}

void CarSpecific::DeInit() {
  Engine::Animator* animator = CarAnimator.Get();
  if (!animator) return;
  // The next lending starts from the template's pose.
  Engine::GameObject* prefab = GlobalComponent::PoolManager::Instance().PrefabOf(gameObject());
  // Without a template, or an animator on it, the cabin keeps the pose it was returned in.
  const auto* source = prefab ? prefab->GetComponent<CarSpecific>() : nullptr;
  if (source && source->CarAnimator)
    GlobalComponent::Utils::CopyTransforms(source->CarAnimator->transform(), animator->transform());
}

}  // namespace Game::Vehicle
