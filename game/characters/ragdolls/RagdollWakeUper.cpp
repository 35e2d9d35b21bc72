/*
 * Takes over a knocked-down character through Init, watches the ragdoll hips it is parented to,
 * and ends the knockdown by moving the character there and restoring its health, defence and
 * faction. A non-null mainObject marks a hand-over in progress; WakeUp clears it, which stops
 * further checks until the next Init.
 */
#include "game/characters/ragdolls/RagdollWakeUper.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/humans/Human.h"
#include "game/foundation/pool/PoolManager.h"

namespace Game::Character {

using Engine::Vector3;

void RagdollWakeUper::Init(Engine::GameObject* rootObject, float maxHealth, float currentHealth,
                           const Game::Character::Defence& newDefence, Game::Character::Faction newFaction) {
  mainObject = rootObject;
  maxHp = maxHealth;
  currentHp = currentHealth;
  defence = newDefence;
  faction = newFaction;
  knockdownTime = Engine::Time::GameTime();
}

void RagdollWakeUper::FixedUpdate() {
  if (!mainObject) return;
  const float lying = Engine::Time::GameTime() - knockdownTime;
  Engine::Transform* hips = transform()->Parent();
  auto* body = hips ? hips->GetComponent<Engine::Rigidbody>() : nullptr;
  // With the defaults, hips slowing to 0.1 after half a second still wait until 1 second, while
  // hips that keep moving at 0.5, or have no rigidbody, wait the full 3.
  const bool resting = body && lying >= MinRestTime && body->Velocity().Magnitude() < RestSpeed;
  if (resting || lying >= MaxLieTime) WakeUp();
}

void RagdollWakeUper::WakeUp() {
  Engine::GameObject* main = mainObject.Get();
  if (!main) return;
  Engine::Transform* hips = transform()->Parent();
  Vector3 spot = hips ? hips->Position() : transform()->Position();
  Engine::RaycastHit hit;
  // The ray starts 0.5 above the hips and is 3 long, so it finds ground down to 2.5 below them; on
  // a miss the character stands at hip height.
  if (Engine::Physics::Raycast(spot + Vector3::Up() * 0.5f, Vector3::Down(), hit, 3, RayLayerMask)) spot = hit.point;
  mainObject = nullptr;
  // Detached before the character clears its ragdoll, so the controller is no longer part of that
  // hierarchy when it goes back to the pool.
  transform()->SetParent(nullptr);

  main->transform()->SetPosition(spot);
  main->SetActive(true);
  if (auto* human = main->GetComponent<Human>()) {
    human->Health.Max = maxHp;
    human->Health.Current = currentHp;
    human->Defence = defence;
    human->Faction = faction;
    human->ClearCurrentRagdoll();
    human->WokeUp();
  }
  Engine::Log::Info("{0} stands up at ({1:.1f}, {2:.1f}, {3:.1f}) with {4:.0f} health", main->Name(), spot.x, spot.y,
                    spot.z, currentHp);
  try {
    // When the pool is not initialized, the controller is just deactivated.
    GlobalComponent::PoolManager::Instance().ReturnToPool(gameObject());
  } catch (const Engine::NotInitializedError&) {
    gameObject()->SetActive(false);
  }
}

}  // namespace Game::Character
