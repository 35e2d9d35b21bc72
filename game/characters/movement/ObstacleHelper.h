#pragma once
// A look ahead of a character for a wall-like face, classed by how high its top stands above the
// feet; the obstacle vault asks it when the player jumps.
#include "engine/core/Layers.h"
#include "engine/core/math/Vector.h"
#include "engine/physics/PhysicsTypes.h"

namespace Game::Character::CharacterController {

enum class ObstacleType { None = 0, ObstacleLow = 1, ObstacleMedium = 2, ObstacleHigh = 3 };

// All zeros (Type None) means no obstacle.
struct Obstacle {
  ObstacleType Type = ObstacleType::None;
  Engine::Vector3 WallPoint;
  Engine::Vector3 WallNormal;
  float Height = 0;
  float Distance = 0;
};

class ObstacleHelper {
 public:
  static constexpr float HeightObstacleLow = 1.0f;
  static constexpr float HeightObstacleMid = 1.5f;
  static constexpr float HeightObstacleHigh = 3.0f;
  static constexpr float HeightCharacter = 2.0f;

  // Orders hits by distance; the search itself does not need it.
  struct RayHitComparer {
    bool operator()(const Engine::RaycastHit& a, const Engine::RaycastHit& b) const { return a.distance < b.distance; }
  };

  static Obstacle FindObstacle(Engine::Vector3 pos, Engine::Vector3 dir, float maxDistance, float maxHeight,
                               Engine::LayerMask mask);
  static ObstacleType GetType(Engine::Vector3 ground, Engine::Vector3 wall);
};

}  // namespace Game::Character::CharacterController
