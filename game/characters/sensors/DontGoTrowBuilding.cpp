#include "game/characters/sensors/DontGoTrowBuilding.h"

#include <cmath>
#include <numbers>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace Game::Character {

void DontGoTrowBuilding::OnTriggerEnter(Engine::Collider& other) {
  Engine::Transform* player = other.attachedRigidbody() ? other.attachedRigidbody()->transform() : other.transform();
  if (!player->gameObject()->CompareTag("Player")) return;
  Engine::Random& random = Engine::Random::Shared();
  Engine::Vector3 p = player->Position();
  std::optional<Engine::Vector3> lastHit;
  for (int attempt = 0; attempt <= ExtraTries; ++attempt) {
    const float distance = static_cast<float>(random.Range(5, 10));
    const float angle = random.Range(0.0f, 2 * std::numbers::pi_v<float>);
    p += Engine::Vector3(std::cos(angle), 0, std::sin(angle)) * distance;
    Engine::RaycastHit hit;
    // Volumes such as this one are triggers and say nothing of the ground.
    if (!Engine::Physics::Raycast(p + Engine::Vector3::Up() * RayHeight, Engine::Vector3::Down(), hit,
                                  Engine::Physics::Infinity, Engine::Physics::DefaultRaycastLayers,
                                  Engine::QueryTriggerInteraction::Ignore))
      continue;
    lastHit = hit.point;
    if (hit.collider && hit.collider->gameObject()->Layer() == TerrainLayer) break;
  }
  // With no hit at all there is no known place outside, so the player stays put.
  if (lastHit) player->SetPosition(*lastHit + Engine::Vector3::Up());
}

}  // namespace Game::Character
