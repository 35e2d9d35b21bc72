/*
 * Keeps the holes in the mesh in step with the obstacles. Enabling or disabling a component adds
 * it to or drops it from the navigation system's list; StepObstacles then compares, per obstacle,
 * the hole it has with the hole it should have, queues removals and additions in Detour's tile
 * cache, and spends the time budget on rebuilding tiles. pendingTiles_ carries unfinished
 * rebuilding over to the next frame.
 */
#include "engine/navigation/NavMeshObstacle.h"

#include <chrono>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/navigation/detail/Internal.h"

namespace Engine {

void NavMeshObstacle::OnEnable() {
  auto& s = World::Require().GetSystem<NavigationSystem>();
  lastPosition_ = transform()->Position();
  stillSince_ = static_cast<float>(Time::GameTime());
  s.AddObstacle(this);
}

void NavMeshObstacle::OnDisable() {
  if (World* w = World::Current())
    if (auto* s = w->FindSystem<NavigationSystem>()) s->RemoveObstacle(this);
}

void NavigationSystem::StepObstacles(float budgetMs) {
  if (!data_ || !data_->cache) return;
  dtTileCache& cache = *data_->cache;
  const float now = static_cast<float>(Time::GameTime());
  std::erase_if(obstacles_, [](const Ref<NavMeshObstacle>& o) { return !o; });
  for (auto& ref : obstacles_) {
    NavMeshObstacle* o = ref.Get();
    Transform* t = o->transform();
    const Vector3 at = t->TransformPoint(o->center);
    // Measured from the last recorded place, not the last frame, so slow drift adds up: at 0.04 m
    // a frame and a threshold of 0.1, the third frame (0.12) restarts the standstill clock.
    if (Vector3::Distance(at, o->lastPosition_) > o->carvingMoveThreshold) {
      o->lastPosition_ = at;
      o->stillSince_ = now;
    }
    const bool stationary = now - o->stillSince_ >= o->carvingTimeToStationary;
    const bool moved = o->carved_ && Vector3::Distance(at, o->carvedAt_) > o->carvingMoveThreshold;
    const bool want = o->carving && (!o->carveOnlyStationary || stationary);
    // A moved obstacle that is still wanted falls through and is added again at its new place in
    // this same pass.
    if (o->carved_ && (!want || moved)) {
      if (dtStatusFailed(cache.removeObstacle(o->ref_))) continue;  // the request queue is full: next frame
      o->carved_ = false;
      o->ref_ = 0;
      pendingTiles_ = 1;
    }
    if (!want || o->carved_) continue;
    // Holes grow by the agents' radius, as the walkable edges were eroded by it.
    const float r = settings_.agentRadius;
    const Vector3 scale = t->LossyScale();
    dtObstacleRef added = 0;
    dtStatus st;
    if (o->shape == NavMeshObstacleShape::Box) {
      // Absolute scales keep a mirrored object's extents positive. Only x and z grow: a unit box
      // with r = 0.4 gets half extents of 0.9, 0.5 and 0.9.
      Vector3 half = Vector3::Scale(o->size, {std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)}) * 0.5f;
      half.x += r;
      half.z += r;
      // Detour's box turn about y is the engine's yaw (forward toward +x for positive angles).
      const float yaw = t->EulerAngles().y * 3.14159265f / 180.0f;
      st = cache.addBoxObstacle(detail::V(at), detail::V(half), yaw, &added);
    } else {
      // Detour takes an upright cylinder by its foot, so the centre drops by half the height. The
      // wider horizontal scale is used, as the cylinder has one radius.
      const float across = std::max(std::abs(scale.x), std::abs(scale.z));
      const float h = o->height * std::abs(scale.y);
      const Vector3 foot = at - Vector3::Up() * (h * 0.5f);
      st = cache.addObstacle(detail::V(foot), o->radius * across + r, h, &added);
    }
    if (dtStatusFailed(st)) {
      if (st & DT_OUT_OF_MEMORY)
        Log::Error("navmesh: {0}: more than {1} carving obstacles; this one does not carve", o->Name(),
                   detail::kMaxObstacles);
      continue;
    }
    o->ref_ = added;
    o->carved_ = true;
    o->carvedAt_ = at;
    pendingTiles_ = 1;
  }
  if (!pendingTiles_) return;
  const auto start = std::chrono::steady_clock::now();
  // An update call rebuilds at most one tile. The clock is read after it, so even a budget of 0
  // gets one call a frame.
  for (;;) {
    bool upToDate = false;
    if (dtStatusFailed(cache.update(0, data_->mesh.get(), &upToDate))) break;  // tried again next frame
    if (upToDate) {
      pendingTiles_ = 0;
      break;
    }
    if (std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count() >= budgetMs) break;
  }
}

}  // namespace Engine
