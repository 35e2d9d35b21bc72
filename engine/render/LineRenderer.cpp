/*
 * Stores the points of lines and trails and works out their world bounds. A line keeps its points
 * as given and converts them on reading when they are in object space, while a trail holds world
 * positions that Advance ages, expires and appends. Both bounds end in BoxAround, padded by half
 * the wider end's width.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Engine {
namespace {

// The box around points, widened by half the widest line so a flat line still has volume.
Bounds BoxAround(const std::vector<Vector3>& points, float halfWidth) {
  if (points.empty()) return {};
  Vector3 mn = points[0], mx = points[0];
  for (const Vector3& p : points) {
    mn = Vector3::Min(mn, p);
    mx = Vector3::Max(mx, p);
  }
  // Points (0, 0, 0) and (4, 0, 0) with a half width of 0.5 give a box from (-0.5, -0.5, -0.5) to
  // (4.5, 0.5, 0.5).
  Vector3 pad{halfWidth, halfWidth, halfWidth};
  Bounds b;
  b.SetMinMax(mn - pad, mx + pad);
  return b;
}

}  // namespace

void LineRenderer::SetPositionCount(int count) { positions_.resize(static_cast<std::size_t>(std::max(count, 0))); }

void LineRenderer::SetPosition(int index, Vector3 position) {
  if (index < 0 || index >= PositionCount()) {
    Log::Error("LineRenderer '{0}': position index {1} is outside the {2} positions", Name(), index, PositionCount());
    return;
  }
  positions_[static_cast<std::size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= PositionCount()) {
    Log::Error("LineRenderer '{0}': position index {1} is outside the {2} positions", Name(), index, PositionCount());
    return {};
  }
  return positions_[static_cast<std::size_t>(index)];
}

Vector3 LineRenderer::WorldPosition(int index) const {
  Vector3 p = GetPosition(index);
  return useWorldSpace_ ? p : transform()->TransformPoint(p);
}

Bounds LineRenderer::bounds() const {
  std::vector<Vector3> world;
  world.reserve(positions_.size());
  for (const Vector3& p : positions_) world.push_back(useWorldSpace_ ? p : transform()->TransformPoint(p));
  return BoxAround(world, std::max(StartWidth(), EndWidth()) * WidthMultiplier() * 0.5f);
}

Vector3 TrailRenderer::GetPosition(int index) const {
  if (index < 0 || index >= PositionCount()) return {};
  return points_[static_cast<std::size_t>(index)].position;
}

void TrailRenderer::Advance(float dt) {
  for (Point& p : points_) p.age += dt;
  // Expiry comes before recording, so even with a lifetime of 0 a new point lasts until the next
  // call.
  std::erase_if(points_, [this](const Point& p) { return p.age >= lifetime_; });
  if (!emitting_) return;
  Vector3 here = transform()->Position();
  // An empty list has no last point to measure from, so a point is recorded even if the object
  // stands still.
  if (points_.empty() || Vector3::Distance(points_.back().position, here) >= minVertexDistance_)
    points_.push_back({here, 0});
}

Bounds TrailRenderer::bounds() const {
  std::vector<Vector3> world;
  world.reserve(points_.size());
  for (const Point& p : points_) world.push_back(p.position);
  return BoxAround(world, std::max(StartWidth(), EndWidth()) * WidthMultiplier() * 0.5f);
}

}  // namespace Engine
