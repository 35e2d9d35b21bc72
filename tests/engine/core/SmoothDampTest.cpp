/*
 * Compares SmoothDamp with a spring step worked out by hand and checks its promises: no overshoot,
 * a speed limit, the short way round for angles and the same motion for vectors. The velocity is
 * passed by reference and carries the state from step to step, so each motion needs its own
 * variable.
 */
#include <gtest/gtest.h>

#include "engine/core/math/Mathf.h"
#include "engine/core/math/Vector.h"

namespace Engine {
namespace {

// One step of the critically damped spring, written out from its definition.
float ByHand(float current, float target, float& velocity, float smoothTime, float dt) {
  // With smoothTime 0.1 and dt 0.02, omega is 20 and x is 0.4, so decay is about 0.670. From 0
  // towards 2, temp is -0.8, and the first step ends near 0.123.
  const double omega = 2.0 / smoothTime, x = omega * dt;
  const double decay = 1.0 / (1.0 + x + 0.48 * x * x + 0.235 * x * x * x);
  const double change = current - target;
  const double temp = (velocity + omega * change) * dt;
  // temp must be computed first, as it needs the old velocity.
  velocity = static_cast<float>((velocity - omega * temp) * decay);
  return static_cast<float>(target + (change + temp) * decay);
}

TEST(SmoothDamp, MatchesTheSpringStepByStep) {
  for (const float smoothTime : {0.05f, 0.1f, 0.3f, 1.0f}) {
    // Two separate runs, so rounding differences may add up over the 40 steps and must still stay
    // within the tolerances.
    float v = 0, hv = 0, x = 0, hx = 0;
    for (int i = 0; i < 40; ++i) {
      x = Mathf::SmoothDamp(x, 2, v, smoothTime, 0.02f);
      hx = ByHand(hx, 2, hv, smoothTime, 0.02f);
      ASSERT_NEAR(x, hx, 1e-5f) << smoothTime << " step " << i;
      ASSERT_NEAR(v, hv, 1e-4f);
      ASSERT_LE(x, 2.0f);  // never past the target
    }
  }
}

TEST(SmoothDamp, SettlesWithoutOvershootFromEitherSide) {
  for (const float start : {-3.0f, 5.0f}) {
    float x = start, v = 0;
    float previousGap = std::fabs(start - 1);
    for (int i = 0; i < 200; ++i) {
      x = Mathf::SmoothDamp(x, 1, v, 0.2f, 0.02f);
      const float gap = std::fabs(x - 1);
      EXPECT_LE(gap, previousGap + 1e-6f);
      EXPECT_EQ(start < 1 ? x <= 1 : x >= 1, true);
      previousGap = gap;
    }
    EXPECT_NEAR(x, 1, 1e-3f);
  }
}

TEST(SmoothDamp, TheSpeedLimitHoldsAndAZeroStepChangesNothing) {
  float x = 0, v = 0;
  for (int i = 0; i < 10; ++i) {
    const float before = x;
    // With six arguments the speed limit comes before the time step: 2 units a second over 0.02 s
    // allows 0.04 per step.
    x = Mathf::SmoothDamp(x, 100, v, 0.5f, 2.0f, 0.02f);
    EXPECT_LE(x - before, 2.0f * 0.02f + 1e-5f);
  }
  float v2 = 3;
  EXPECT_FLOAT_EQ(Mathf::SmoothDamp(0.5f, 1, v2, 0.1f, 0), 0.5f);
  EXPECT_FLOAT_EQ(v2, 3);
  // A zero smoothing time is treated as very short, not divided by.
  float v3 = 0;
  EXPECT_NEAR(Mathf::SmoothDamp(0, 1, v3, 0, 0.02f), 1, 1e-4f);
}

TEST(SmoothDamp, AnglesGoTheShortWayRound) {
  float v = 0;
  // From 350 to 10 the short way is +20, so the motion heads for 370.
  const float a = Mathf::SmoothDampAngle(350, 10, v, 0.1f, Mathf::Infinity, 0.02f);
  EXPECT_GT(a, 350);  // up through 360, not down through 180
  float angle = 350;
  for (int i = 0; i < 100; ++i) angle = Mathf::SmoothDampAngle(angle, 10, v, 0.1f, Mathf::Infinity, 0.02f);
  // Compared as angles, since the result may settle near 370 instead of 10.
  EXPECT_NEAR(Mathf::DeltaAngle(angle, 10), 0, 1e-2f);
}

TEST(SmoothDamp, VectorsFollowTheSameSpringAndLimitTheirLength) {
  Vector3 v, x;
  float sv = 0, sx = 0;
  // Unit length, as 1 + 4 + 4 = 9, so the scalar run gives the distance along it.
  const Vector3 dir = Vector3{1, 2, 2} / 3.0f;
  for (int i = 0; i < 30; ++i) {
    x = Vector3::SmoothDamp(x, dir * 3, v, 0.2f, 0.02f);
    sx = Mathf::SmoothDamp(sx, 3, sv, 0.2f, 0.02f);
    EXPECT_NEAR(Vector3::Distance(x, dir * sx), 0, 1e-4f);
  }
  Vector3 lv, lx;
  lx = Vector3::SmoothDamp(lx, {100, 0, 0}, lv, 0.5f, 1.0f, 0.02f);
  // The limit applies to the vector's length: 1.0 * 0.02 = 0.02.
  EXPECT_LE(lx.Magnitude(), 0.02f + 1e-5f);
  Vector2 v2, x2;
  x2 = Vector2::SmoothDamp(x2, {0, 4}, v2, 0.1f, Mathf::Infinity, 0.02f);
  EXPECT_GT(x2.y, 0);
  EXPECT_FLOAT_EQ(x2.x, 0);
}

}  // namespace
}  // namespace Engine
