// The sun's shadow cascade: the box covers the first stretch of the view, keeps its size as the
// camera turns, moves by whole texels, and takes in the casters that can shade it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/ShadowCascade.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;

namespace {

constexpr int kMap = 2048;
const Quaternion kSun = Quaternion::Euler(50, -30, 0);

Camera* MakeCamera(Vector3 at, Vector3 euler) {
  GameObject* go = GameObject::Create("Camera");
  go->transform()->SetPosition(at);
  go->transform()->SetEulerAngles(euler);
  auto* camera = go->AddComponent<Camera>();
  camera->SetAspect(16.0f / 9.0f);
  return camera;
}

ShadowCascade Fit(const Camera& camera, float distance = ShadowCascade::kDefaultDistance) {
  return FitShadowCascade(camera, kSun, distance, kMap);
}

// How far the point lies outside the box in the light's frame (0 inside).
float Outside(const ShadowCascade& c, Vector3 world) {
  const Vector3 p = c.view.MultiplyPoint3x4(world) - c.center;
  const float over = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}) - c.radius;
  return std::max(over, 0.0f);
}

// The number of texels, which must be whole.
float Texels(float length, float texel) { return length / texel; }

}  // namespace

TEST(ShadowCascadeFit, TheBoxHoldsTheFirstStretchOfTheViewWhateverTheCamera) {
  TestWorld tw;
  struct Case {
    const char* what;
    Vector3 at, euler;
    float fov, near, far;
    bool orthographic;
  } cases[] = {
      {"looking ahead", {0, 2, 0}, {10, 0, 0}, 60, 0.3f, 200, false},
      {"turned and raised", {120, 30, -75}, {35, 140, 0}, 60, 0.3f, 200, false},
      {"wide", {5, 1.7f, 5}, {0, -60, 0}, 90, 0.1f, 500, false},
      {"far clip before the cascade's end", {0, 2, 0}, {0, 30, 0}, 60, 0.3f, 25, false},
      {"orthographic", {0, 50, 0}, {90, 0, 0}, 60, 0.3f, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Camera* camera = MakeCamera(c.at, c.euler);
    camera->SetFieldOfView(c.fov);
    camera->SetNearClipPlane(c.near);
    camera->SetFarClipPlane(c.far);
    camera->SetOrthographic(c.orthographic);
    camera->SetOrthographicSize(20);
    const ShadowCascade cascade = Fit(*camera);
    ASSERT_TRUE(cascade.valid);
    const float end = std::min(c.far, ShadowCascade::kDefaultDistance);
    for (float depth : {c.near, end * 0.5f, end})
      for (float x : {0.0f, 0.5f, 1.0f})
        for (float y : {0.0f, 1.0f})
          EXPECT_LT(Outside(cascade, camera->ViewportToWorldPoint({x, y, depth})), 1e-3f)
              << "viewport " << x << ", " << y << " at depth " << depth;
    EXPECT_NEAR(cascade.texel, 2 * cascade.radius / kMap, 1e-6f);
    // Nothing beyond the stretch wastes the map: the box is no bigger than the stretch's own sphere.
    const float farCorner =
        (camera->ViewportToWorldPoint({1, 1, end}) - camera->ViewportToWorldPoint({0, 0, end})).Magnitude();
    EXPECT_LE(cascade.radius, std::max(farCorner, end - c.near) + 1e-3f);
  }
}

TEST(ShadowCascadeFit, TheBoxKeepsItsSizeAsTheCameraTurnsAndMovesByWholeTexels) {
  TestWorld tw;
  Camera* camera = MakeCamera({3, 2, 7}, {12, 20, 0});
  const ShadowCascade first = Fit(*camera);
  ASSERT_TRUE(first.valid);
  for (int step = 1; step <= 40; ++step) {
    SCOPED_TRACE(step);
    // Small moves and turns, as a camera following the hero makes them.
    camera->transform()->SetPosition({3 + 0.013f * step, 2 + 0.004f * step, 7 - 0.021f * step});
    camera->transform()->SetEulerAngles({12 + 0.7f * step, 20 + 3.1f * step, 0});
    const ShadowCascade c = Fit(*camera);
    ASSERT_TRUE(c.valid);
    EXPECT_FLOAT_EQ(c.radius, first.radius) << "the size does not follow the turn";
    // Across the light the box moved by whole texels, so a still caster lands on the same texels.
    for (float moved : {c.center.x - first.center.x, c.center.y - first.center.y}) {
      const float texels = Texels(moved, c.texel);
      EXPECT_NEAR(texels, std::round(texels), 2e-2f);
    }
  }
}

TEST(ShadowCascadeFit, ACameraWithoutAViewHasNoCascade) {
  TestWorld tw;
  Camera* camera = MakeCamera({0, 0, 0}, {0, 0, 0});
  camera->SetNearClipPlane(80);
  camera->SetFarClipPlane(100);
  EXPECT_FALSE(Fit(*camera).valid) << "the near clip is past the cascade's end";
  camera->SetNearClipPlane(0.3f);
  EXPECT_FALSE(FitShadowCascade(*camera, kSun, 60, 0).valid) << "no texels";
  EXPECT_TRUE(Fit(*camera).valid);
}

TEST(ShadowCascadeFit, CastersAcrossTheBoxOrBetweenItAndTheLightMayShadeAndOthersDoNot) {
  TestWorld tw;
  // Straight down from above, and a light straight down too, to keep the cases plain.
  Camera* camera = MakeCamera({0, 40, 0}, {90, 0, 0});
  const ShadowCascade c = FitShadowCascade(*camera, Quaternion::Euler(90, 0, 0), 30, kMap);
  ASSERT_TRUE(c.valid);
  const Vector3 middle = camera->ViewportToWorldPoint({0.5f, 0.5f, 20});
  struct Case {
    const char* what;
    Bounds box;
    bool mayShade;
  } cases[] = {
      {"in the middle", Bounds(middle, {1, 1, 1}), true},
      {"high above, between the box and the sun", Bounds(middle + Vector3{0, 500, 0}, {1, 1, 1}), true},
      {"far to the side", Bounds(middle + Vector3{c.radius + 10, 0, 0}, {1, 1, 1}), false},
      {"reaching in from the side", Bounds(middle + Vector3{c.radius + 10, 0, 0}, {22, 1, 1}), true},
      {"below the box, beyond its far end", Bounds(middle - Vector3{0, 2 * c.radius + 5, 0}, {1, 1, 1}), false},
  };
  for (const Case& k : cases) EXPECT_EQ(c.MayShade(k.box), k.mayShade) << k.what;

  // The map's texture matrix takes the box's middle to the middle of the map.
  const Vector4 centre = c.TextureMatrix() * Vector4{middle.x, middle.y, middle.z, 1};
  const Vector3 boxMiddle = c.view.Transpose().MultiplyPoint3x4(c.center);
  const Vector4 mid = c.TextureMatrix() * Vector4{boxMiddle.x, boxMiddle.y, boxMiddle.z, 1};
  EXPECT_NEAR(mid.x, 0.5f, 1e-4f);
  EXPECT_NEAR(mid.y, 0.5f, 1e-4f);
  EXPECT_NEAR(mid.z, 0.5f, 1e-4f);
  EXPECT_GT(centre.x, 0);
  EXPECT_LT(centre.x, 1);
}

TEST(ShadowCascadeFit, OnlyCastersWhoseShadowMayBeSeenAndReceiversWithinTheDistanceTakePart) {
  TestWorld tw;
  Camera* camera = MakeCamera({0, 2, 0}, {0, 0, 0});  // looking along +z
  // The sun low behind the camera: shadows fall forward, along +z.
  const ShadowCascade c = FitShadowCascade(*camera, Quaternion::Euler(30, 0, 0), 60, kMap);
  ASSERT_TRUE(c.valid);
  struct Case {
    const char* what;
    Vector3 at;
    bool seenShadow;
  } cases[] = {
      {"ahead", {0, 0.5f, 10}, true},
      {"just behind the camera, its shadow reaching forward into view", {0, 0.5f, -3}, true},
      {"far behind the camera", {0, 0.5f, -40}, false},
      {"beyond the cascade's distance", {0, 0.5f, 75}, false},
  };
  for (const Case& k : cases) EXPECT_EQ(c.ShadowMayBeSeen(Bounds(k.at, {1, 1, 1})), k.seenShadow) << k.what;
  EXPECT_TRUE(c.MayReceive(Bounds({0, 0.5f, 10}, {1, 1, 1})));
  EXPECT_FALSE(c.MayReceive(Bounds({0, 0.5f, 75}, {1, 1, 1}))) << "past the distance: drawn without the map";
  EXPECT_FALSE(c.MayReceive(Bounds({200, 0.5f, 10}, {1, 1, 1}))) << "outside the box across the light";
}
