/*
 * Finds an obstacle with two casts: one forward for a steep face, then one straight down behind
 * that face for its top. The top's height over the character then picks the type in GetType.
 */
#include "game/characters/movement/ObstacleHelper.h"

#include "engine/core/math/Geometry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace Game::Character::CharacterController {

using Engine::Physics;
using Engine::RaycastHit;
using Engine::Vector3;

namespace {
// The nearest hit of a solid collider that passes the filter; null when none.
template <class Filter>
const RaycastHit* NearestSolid(const std::vector<RaycastHit>& hits, Filter filter) {
  // The result points into hits, so the vector must outlive its use. At equal distance the earlier
  // hit stays.
  const RaycastHit* best = nullptr;
  for (const RaycastHit& h : hits) {
    if (!h.collider || h.collider->IsTrigger() || !filter(h)) continue;
    if (!best || h.distance < best->distance) best = &h;
  }
  return best;
}
}  // namespace

Obstacle ObstacleHelper::FindObstacle(Vector3 pos, Vector3 dir, float maxDistance, float maxHeight,
                                      Engine::LayerMask mask) {
  // The ray starts half a unit up, so with a level direction a step lower than that is passed
  // over.
  const Vector3 start = pos + Vector3::Up() * 0.5f;
  const Vector3 forward = dir.Magnitude() > 1e-5f ? dir.Normalized() : Vector3::Zero();
  const auto wallHits = Physics::RaycastAll(Engine::Ray(start, forward), maxDistance, mask);
  // Flatter faces (floors, ramps) are passed over even when nearer.
  const RaycastHit* wall =
      NearestSolid(wallHits, [](const RaycastHit& h) { return Vector3::Dot(h.normal, Vector3::Up()) < 0.2f; });
  if (!wall) return {};
  Obstacle result;
  result.Distance = wall->distance;
  result.WallNormal = wall->normal;
  const Vector3 top = wall->point + dir * 0.25f + Vector3::Up() * maxHeight;
  const auto topHits = Physics::RaycastAll(Engine::Ray(top, Vector3::Down()), maxHeight);
  const RaycastHit* surface = NearestSolid(topHits, [](const RaycastHit&) { return true; });
  // A face with no surface found behind it counts as no obstacle at all.
  if (!surface) return {};
  result.WallPoint = surface->point;
  result.Height = surface->distance;
  result.Type = GetType(pos, surface->point);
  return result;
}

ObstacleType ObstacleHelper::GetType(Vector3 ground, Vector3 wall) {
  RaycastHit above;
  // A top with less than HeightCharacter of free space above it leaves no room to stand, so it is
  // refused whatever its height.
  if (Physics::Raycast(wall, Vector3::Up(), above) && above.distance < HeightCharacter) return ObstacleType::None;
  // Feet at 10 and a top at 11.2 give 1.2, which is past the low limit of 1.0 and under 1.5, so
  // medium. A height of exactly 1.0 is already medium.
  const float h = wall.y - ground.y;
  if (h < HeightObstacleLow) return ObstacleType::ObstacleLow;
  if (h < HeightObstacleMid) return ObstacleType::ObstacleMedium;
  if (h < HeightObstacleHigh) return ObstacleType::ObstacleHigh;
  return ObstacleType::None;
}

}  // namespace Game::Character::CharacterController
