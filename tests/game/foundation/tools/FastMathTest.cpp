/*
 * Checks plane geometry helpers with plain values; they need no world or frames. Segments are cut
 * against a unit rectangle and against each other, with (0, 0) as the result when there is no
 * crossing.
 */
#include <gtest/gtest.h>

#include "engine/core/math/Geometry.h"
#include "game/foundation/tools/FastMath.h"

using namespace Engine;

// ---- screen geometry ----------------------------------------------------------------------------

TEST(FastMath, LineIntersectionRectFindsTheEdgeCrossedAndZeroForASegmentEndingInside) {
  using Game::Tools::FastMath;
  // Both axes run from 0 to 1, with the top edge at y = 1. A crossing at the corner (0, 0) would
  // look the same as a miss.
  const Rect screen{0, 0, 1, 1};
  struct Case {
    Vector2 start, end, hit;
  };
  const Case cases[] = {
      {{0.5f, 0.5f}, {1.5f, 0.5f}, {1, 0.5f}},  // right
      {{0.5f, 0.5f}, {-1, 0.5f}, {0, 0.5f}},    // left
      {{0.5f, 0.5f}, {0.5f, 3}, {0.5f, 1}},     // top
      {{0.5f, 0.5f}, {0.5f, -1}, {0.5f, 0}},    // bottom
      {{0.5f, 0.5f}, {3, 3}, {1, 1}},           // through the corner: right is tried first
      {{0.2f, 0.2f}, {0.8f, 0.6f}, {0, 0}},     // ends inside
      {{2, 2}, {3, 5}, {0, 0}},                 // misses
  };
  for (const auto& c : cases) {
    const Vector2 hit = FastMath::LineIntersectionRect(c.start, c.end, screen);
    EXPECT_NEAR(hit.x, c.hit.x, 1e-6f) << c.end.x << "," << c.end.y;
    EXPECT_NEAR(hit.y, c.hit.y, 1e-6f) << c.end.x << "," << c.end.y;
  }
}

TEST(FastMath, SegmentsMeetInsideBothAndParallelOnesNever) {
  using Game::Tools::FastMath;
  // Starts away from the expected answers, so a call that left it unwritten would show.
  Vector2 p{5, 5};
  EXPECT_TRUE(FastMath::Intersects({0, 0}, {2, 2}, {0, 2}, {2, 0}, p));
  EXPECT_EQ(p, Vector2(1, 1));
  EXPECT_FALSE(FastMath::Intersects({0, 0}, {1, 1}, {0, 1}, {1, 2}, p));
  EXPECT_EQ(p, Vector2::Zero());
  // The lines would cross at (2, 0), but the first segment stops at x = 1.
  EXPECT_FALSE(FastMath::Intersects({0, 0}, {1, 0}, {2, -1}, {2, 1}, p));  // would meet past the end
  EXPECT_TRUE(FastMath::PointInRect({1, 0.5f}, {0, 0, 1, 1}));             // edges count
  EXPECT_FALSE(FastMath::PointInRect({1.01f, 0.5f}, {0, 0, 1, 1}));
  EXPECT_EQ(FastMath::SetVectorLength({3, 4}, 10), Vector2(6, 8));
  // Too short to give a usable direction, so the result is zero and not a vector of length 10.
  EXPECT_EQ(FastMath::SetVectorLength({0.000001f, 0}, 10), Vector2::Zero());
}
