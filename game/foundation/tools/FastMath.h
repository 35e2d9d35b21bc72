#pragma once
// Plane geometry in x and y for on-screen marks: clipping a line to a screen rectangle.
#include "engine/core/math/Geometry.h"

namespace Game::Tools {

class FastMath {
 public:
  // Edges included.
  static bool PointInRect(Engine::Vector2 viewportPos, const Engine::Rect& rect);
  // Where segments a1-a2 and b1-b2 cross; false (and zero) when they do not, parallel ones never.
  static bool Intersects(Engine::Vector2 a1, Engine::Vector2 a2, Engine::Vector2 b1, Engine::Vector2 b2,
                         Engine::Vector2& intersection);
  // Where the segment crosses the rectangle's edge, tried right, left, top (larger y), bottom;
  // zero when it crosses none.
  static Engine::Vector2 LineIntersectionRect(Engine::Vector2 start, Engine::Vector2 end, const Engine::Rect& rect);
  // The vector scaled to the length; zero when it is not longer than 0.00001.
  static Engine::Vector2 SetVectorLength(Engine::Vector2 vector, float size);
};

}  // namespace Game::Tools
