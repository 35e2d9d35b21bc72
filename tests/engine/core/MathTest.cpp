/*
 * Fixes the conventions the rest of the engine's math rests on: x right, y up, z forward, angles
 * in degrees, and a positive yaw turning forward to the right. Rotations are mostly checked by
 * what they do to a direction, or by comparing whole orientations, because different Euler angles
 * can describe the same one. The other tests cover scalar helpers at their edges, noise, vectors,
 * projection and transform matrices, and seeded random numbers.
 */
#include <gtest/gtest.h>

#include "tests/support/MathAsserts.h"

#include "engine/core/Random.h"
#include "engine/core/math/Geometry.h"

using namespace Engine;

using Engine::Testing::ExpectNear;

TEST(Quaternion, PositiveYawTurnsForwardTowardRight) {
  // From +z to +x about +y, which is the left-handed sense.
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
  // Positive pitch looks down, positive roll turns right toward up... about forward: x toward y.
  ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), Vector3::Down());
  ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::Right(), Vector3::Up());
}

TEST(Quaternion, EulerAppliesZThenXThenY) {
  Quaternion q = Quaternion::Euler(30, 60, 45);
  // A quaternion product applies its rightmost factor first, so this reads as roll about z, then
  // pitch about x, then yaw about y.
  Quaternion manual = Quaternion::AngleAxis(60, Vector3::Up()) * Quaternion::AngleAxis(30, Vector3::Right()) *
                      Quaternion::AngleAxis(45, Vector3::Forward());
  EXPECT_TRUE(q == manual);
}

TEST(Quaternion, EulerRoundTripsIntoZeroTo360) {
  struct Case {
    Vector3 in, out;
  };
  // Angles come back in 0 to 360: -10 reads as 350 and 370 as 10. The pitches stay short of
  // straight up or down, where heading and roll can no longer be told apart.
  const Case cases[] = {
      {{10, 20, 30}, {10, 20, 30}}, {{-10, -20, -30}, {350, 340, 330}},
      {{0, 370, 0}, {0, 10, 0}},    {{45, 135, 270}, {45, 135, 270}},
      {{0, 0, 0}, {0, 0, 0}},       {{89, 10, 0}, {89, 10, 0}},
  };
  for (const auto& c : cases) {
    Vector3 e = Quaternion::Euler(c.in).EulerAngles();
    ExpectNear(e, c.out, 2e-2f);
    EXPECT_TRUE(Quaternion::Euler(e) == Quaternion::Euler(c.in));
  }
  // Straight down folds roll into heading, but keeps the orientation.
  Quaternion down = Quaternion::Euler(90, 30, 20);
  // At pitch 90 the angles may differ from those put in, so only the orientation is compared.
  EXPECT_TRUE(Quaternion::Euler(down.EulerAngles()) == down);
}

TEST(Quaternion, LookRotationAndFromTo) {
  Quaternion q = Quaternion::LookRotation({1, 0, 1});
  ExpectNear(q.EulerAngles(), {0, 45, 0});
  ExpectNear(q * Vector3::Forward(), Vector3{1, 0, 1}.Normalized());
  ExpectNear(Quaternion::LookRotation({0, 0, -1}) * Vector3::Forward(), {0, 0, -1});
  // Up parallel to forward still looks where asked.
  ExpectNear(Quaternion::LookRotation({0, 1, 0}) * Vector3::Forward(), {0, 1, 0});
  // A zero direction has nowhere to look and gives no rotation.
  EXPECT_TRUE(Quaternion::LookRotation({0, 0, 0}) == Quaternion::Identity());
  ExpectNear(Quaternion::FromToRotation({1, 0, 0}, {0, 0, 1}) * Vector3{1, 0, 0}, {0, 0, 1});
  // Opposite vectors have no single rotation axis between them; the test asks only that the vector
  // arrives.
  ExpectNear(Quaternion::FromToRotation({1, 0, 0}, {-1, 0, 0}) * Vector3{1, 0, 0}, {-1, 0, 0});
}

TEST(Quaternion, SlerpAngleRotateTowardsInverse) {
  Quaternion a = Quaternion::Identity(), b = Quaternion::Euler(0, 90, 0);
  EXPECT_NEAR(Quaternion::Angle(a, b), 90, 1e-3);
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, b, 0.5f)), 45, 1e-3);
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, b, 2.0f)), 90, 1e-3);  // clamped
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::RotateTowards(a, b, 30)), 30, 1e-3);
  // A step larger than the 90 degrees left stops at the target.
  EXPECT_TRUE(Quaternion::RotateTowards(a, b, 200) == b);
  EXPECT_TRUE(Quaternion::Inverse(b) * b == Quaternion::Identity());
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Lerp(a, b, 1.0f)), 90, 1e-3);
}

TEST(Mathf, ScalarHelpers) {
  EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
  EXPECT_EQ(Mathf::Clamp01(-1.0f), 0.0f);
  EXPECT_EQ(Mathf::Lerp(0, 10, 1.5f), 10.0f);
  EXPECT_EQ(Mathf::LerpUnclamped(0, 10, 1.5f), 15.0f);
  EXPECT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
  // An empty range gives 0 where the plain formula would divide by zero.
  EXPECT_EQ(Mathf::InverseLerp(10, 10, 15), 0.0f);
  EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3.0f);
  // The step of 3 would overshoot from 9, so it ends at 10.
  EXPECT_EQ(Mathf::MoveTowards(9, 10, 3), 10.0f);
  // The shorter way round: 10 - 350 = -340, which is the same turn as +20.
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20.0f);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20.0f);
  // Negative input wraps into the range from above, unlike the sign-keeping fmod.
  EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 360), 359.0f);
  // Up to 2, then back by the remaining 1.
  EXPECT_FLOAT_EQ(Mathf::PingPong(3, 2), 1.0f);
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
  // Halves to even.
  EXPECT_EQ(Mathf::Round(2.5f), 2.0f);
  EXPECT_EQ(Mathf::Round(3.5f), 4.0f);
  // Also to even, so -2 and not -3.
  EXPECT_EQ(Mathf::RoundToInt(-2.5f), -2);
}

TEST(Mathf, PerlinNoiseIsSmoothBoundedAndRepeatable) {
  float prev = Mathf::PerlinNoise(0.1f, 0.2f);
  EXPECT_EQ(prev, Mathf::PerlinNoise(0.1f, 0.2f));
  bool varies = false;
  for (int i = 1; i < 200; ++i) {
    float v = Mathf::PerlinNoise(0.1f + i * 0.01f, 0.2f);
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
    // Neighbouring samples are 0.01 apart, so a jump of 0.05 would mean a slope of 5.
    EXPECT_LT(std::fabs(v - prev), 0.05f);
    varies |= std::fabs(v - 0.5f) > 0.05f;
    prev = v;
  }
  // Without this, noise that returned a constant would pass the checks above.
  EXPECT_TRUE(varies);
}

TEST(Vector3, AnglesProjectionsAndClamps) {
  EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {0, 0, 1}), 90, 1e-4);
  EXPECT_NEAR(Vector3::SignedAngle({0, 0, 1}, {1, 0, 0}, Vector3::Up()), 90, 1e-4);
  EXPECT_NEAR(Vector3::SignedAngle({1, 0, 0}, {0, 0, 1}, Vector3::Up()), -90, 1e-4);
  ExpectNear(Vector3::ProjectOnPlane({1, 2, 3}, Vector3::Up()), {1, 0, 3});
  // Length 5 cut down to 1, keeping the direction: 3/5 and 4/5.
  ExpectNear(Vector3::ClampMagnitude({3, 4, 0}, 1), {0.6f, 0.8f, 0});
  ExpectNear(Vector3::Reflect({1, -1, 0}, Vector3::Up()), {1, 1, 0});
  // A zero vector stays zero; dividing by its length would give NaN.
  ExpectNear(Vector3::Zero().Normalized(), Vector3::Zero());
}

TEST(Matrix, PerspectiveMapsNearAndFarPlanes) {
  // With 90 degrees of view the half height at distance 1 is tan(45) = 1, so (1, 1, 1) is a corner
  // of the near plane. Depth runs from -1 at the near plane to 1 at the far one.
  Matrix4x4 p = Matrix4x4::Perspective(90, 1, 1, 100);
  ExpectNear(p.MultiplyPoint({0, 0, 1}), {0, 0, -1});
  ExpectNear(p.MultiplyPoint({0, 0, 100}), {0, 0, 1}, 1e-3f);
  ExpectNear(p.MultiplyPoint({1, 1, 1}), {1, 1, -1});
  Matrix4x4 trs = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
  // Scale, then rotate, then move: (0, 0, 1) becomes (0, 0, 2), then (2, 0, 0), then (3, 2, 3).
  ExpectNear(trs.MultiplyPoint3x4({0, 0, 1}), {3, 2, 3});
  ExpectNear(trs.Inverse().MultiplyPoint3x4({3, 2, 3}), {0, 0, 1});
}

TEST(Random, SeededRangesAndShapes) {
  // The generators a and b share a seed. Each draw from a in the loop is matched by the same draw
  // from b, even where b's result is thrown away, or their sequences would drift apart.
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    int x = a.Range(0, 10);
    EXPECT_EQ(x, b.Range(0, 10));
    differs |= x != c.Range(0, 10);
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 10);
    float f = a.Range(-2.0f, 2.0f);
    b.Range(-2.0f, 2.0f);
    EXPECT_GE(f, -2.0f);
    EXPECT_LE(f, 2.0f);
    EXPECT_LE(a.InsideUnitCircle().SqrMagnitude(), 1.0f);
    b.InsideUnitCircle();
    EXPECT_NEAR(a.OnUnitSphere().Magnitude(), 1.0f, 1e-4f);
    b.OnUnitSphere();
  }
  EXPECT_TRUE(differs);
  // An empty or reversed range returns its first bound.
  EXPECT_EQ(a.Range(5, 5), 5);
  EXPECT_EQ(a.Range(5, 3), 5);
  std::vector<int> items{1, 2, 3};
  EXPECT_NE(a.Pick(items), nullptr);
  EXPECT_EQ(a.Pick(std::vector<int>{}), nullptr);
  a.InitState(7);
  Random d(7);
  // InitState restarts the sequence, so the many draws made before it leave no trace.
  EXPECT_EQ(a.NextUInt(), d.NextUInt());
}
