/*
 * Compares two vectors component by component within a tolerance; a miss prints both vectors
 * whole.
 */
#pragma once
#include <gtest/gtest.h>

#include "engine/core/math/Geometry.h"

namespace RenderTest {

inline void ExpectNear(Engine::Vector3 a, Engine::Vector3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps) << a << " vs " << b;
  EXPECT_NEAR(a.y, b.y, eps) << a << " vs " << b;
  EXPECT_NEAR(a.z, b.z, eps) << a << " vs " << b;
}

}  // namespace RenderTest
