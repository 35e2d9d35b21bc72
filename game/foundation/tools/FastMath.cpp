/*
 * Tests points and segments against a rectangle; the clip runs the segment test edge by edge and
 * returns the first hit.
 */
#include "game/foundation/tools/FastMath.h"

namespace Game::Tools {

using Engine::Rect;
using Engine::Vector2;

bool FastMath::PointInRect(Vector2 p, const Rect& rect) {
  return rect.x <= p.x && p.x <= rect.x + rect.width && rect.y <= p.y && p.y <= rect.y + rect.height;
}

bool FastMath::Intersects(Vector2 a1, Vector2 a2, Vector2 b1, Vector2 b2, Vector2& intersection) {
  intersection = Vector2::Zero();
  const Vector2 a = a2 - a1, b = b2 - b1;
  // The cross product of the two directions; it is zero for parallel segments, and leaving then
  // keeps the divisions below from a zero divisor.
  const float d = a.x * b.y - a.y * b.x;
  if (d == 0) return false;
  const Vector2 c = b1 - a1;
  // The fraction of the way along a1-a2. For (0,0)-(4,0) against (1,-1)-(1,1), d is 8, u is 2/8 =
  // 0.25, v is 4/8 = 0.5 and the hit is (1,0).
  const float u = (c.x * b.y - c.y * b.x) / d;
  if (u < 0 || u > 1) return false;
  const float v = (c.x * a.y - c.y * a.x) / d;
  if (v < 0 || v > 1) return false;
  intersection = a1 + a * u;
  return true;
}

Vector2 FastMath::LineIntersectionRect(Vector2 start, Vector2 end, const Rect& rect) {
  const float left = rect.x, right = rect.x + rect.width, bottom = rect.y, top = rect.y + rect.height;
  const Vector2 edges[4][2] = {{{right, bottom}, {right, top}},
                               {{left, bottom}, {left, top}},
                               {{left, top}, {right, top}},
                               {{left, bottom}, {right, bottom}}};
  Vector2 hit;
  for (const auto& e : edges)
    if (Intersects(start, end, e[0], e[1], hit)) return hit;
  return Vector2::Zero();
}

Vector2 FastMath::SetVectorLength(Vector2 vector, float size) {
  const float length = vector.Magnitude();
  return length > 0.00001f ? vector * (size / length) : Vector2::Zero();
}

}  // namespace Game::Tools
