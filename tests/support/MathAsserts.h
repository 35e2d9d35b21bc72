#pragma once
// Component-wise comparison of vectors with a tolerance, printing both sides on failure.
#include <gtest/gtest.h>

#include "engine/core/math/Vector.h"

namespace Engine::Testing {

inline void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps) << a << " vs " << b;
  EXPECT_NEAR(a.y, b.y, eps) << a << " vs " << b;
  EXPECT_NEAR(a.z, b.z, eps) << a << " vs " << b;
}

}  // namespace Engine::Testing
