#pragma once
// On a trigger volume around a building: a player who gets inside is put down at a nearby spot
// outside, found by a random walk of downward rays until one meets the terrain.
#include "engine/core/Component.h"

namespace Game::Character {

class DontGoTrowBuilding : public Engine::Component {
 public:
  static constexpr int ExtraTries = 130;
  static constexpr int TerrainLayer = 8;
  static constexpr float RayHeight = 10;

  void OnTriggerEnter(Engine::Collider& other) override;
};

}  // namespace Game::Character
