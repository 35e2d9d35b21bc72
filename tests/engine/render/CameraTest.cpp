/*
 * Checks the camera's geometry and bookkeeping without a window, mostly against numbers worked out
 * by hand. World points are taken to screen, viewport and clip space and back, and the rays,
 * frustum planes and box tests must agree with the same projection. Later tests cover which camera
 * is the main one, which renderers a camera draws and how image effects are chained. Each test
 * makes its TestWorld before any object, since cameras and primitives are created in that world.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "tests/engine/render/RenderTestUtil.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;
using RenderTest::ExpectNear;

namespace {

// By default the camera stands at the origin and looks along +z, so a point's z is its depth. The
// euler angles are in degrees.
Camera* MakeCamera(Vector3 position = {}, Vector3 euler = {}, const char* name = "Camera") {
  auto* go = GameObject::Create(name);
  go->transform()->SetPosition(position);
  go->transform()->SetEulerAngles(euler);
  return go->AddComponent<Camera>();
}

}  // namespace

// Screen 1280 x 720, so the aspect is 16/9; a 90-degree view has tan(45) = 1, and a point at
// depth d spans d * 16/9 to each side and d up and down.
TEST(CameraProjection, PerspectiveMatchesHandComputedPoints) {
  TestWorld tw;
  Camera* cam = MakeCamera();
  cam->SetFieldOfView(90);
  // Every expected x below depends on this aspect, so a different screen size stops the test here
  // instead of failing case after case.
  ASSERT_FLOAT_EQ(cam->Aspect(), 16.0f / 9.0f);
  struct Case {
    // The screen point's z is the depth in metres. For the point behind, dividing by the negative
    // depth flips the sign: 5 / -10 = -0.5, so it lies at 0.5 - 0.25 = 0.25 of the height, 180 of
    // 720 pixels.
    Vector3 world, screen;
  } cases[] = {
      {{0, 0, 10}, {640, 360, 10}},
      {{10, 0, 10}, {1000, 360, 10}},           // 0.5 + 0.5 * 9/16 = 0.78125 across
      {{0, 5, 10}, {640, 540, 10}},             // half way up
      {{0, 10, 10}, {640, 720, 10}},            // top edge
      {{-160.0f / 9.0f, -10, 10}, {0, 0, 10}},  // bottom-left corner
      {{0, 5, -10}, {640, 180, -10}},           // behind: mirrored, negative depth
  };
  for (const Case& c : cases) {
    ExpectNear(cam->WorldToScreenPoint(c.world), c.screen);
    // Viewport coordinates are the screen's divided by its size, with the depth left as it is.
    ExpectNear(cam->WorldToViewportPoint(c.world), {c.screen.x / 1280, c.screen.y / 720, c.screen.z}, 1e-5f);
  }
}

TEST(CameraProjection, FollowsTheCameraPlacementAndDepthIsAlongForward) {
  TestWorld tw;
  // Turned to face +x: its right is world -z.
  Camera* cam = MakeCamera({0, 0, -10}, {0, 90, 0});
  cam->SetFieldOfView(90);
  ExpectNear(cam->WorldToScreenPoint({10, 0, -10}), {640, 360, 10});
  ExpectNear(cam->WorldToScreenPoint({10, 0, -15}), {820, 360, 10});  // 0.5 + 5 / (10 * 16/9) / 2
  // Depth is along the forward axis, not the straight-line distance.
  EXPECT_NEAR(cam->WorldToScreenPoint({10, 3, -12}).z, 10, 1e-4f);
}

TEST(CameraProjection, OrthographicIgnoresDepth) {
  TestWorld tw;
  Camera* cam = MakeCamera();
  cam->SetOrthographic(true);
  cam->SetOrthographicSize(5);
  // The orthographic size is half the view's height, so the half width is 5 * 16/9, about 8.89. A
  // point half way to the right and top edges lies at 0.75 of the screen: 960 and 540 pixels.
  float halfWidth = 5 * 16.0f / 9.0f;
  ExpectNear(cam->WorldToScreenPoint({halfWidth / 2, 2.5f, 3}), {960, 540, 3});
  ExpectNear(cam->WorldToScreenPoint({halfWidth / 2, 2.5f, 300}), {960, 540, 300});
  ExpectNear(cam->ScreenToWorldPoint({0, 720, 7}), {-halfWidth, 5, 7});
}

TEST(CameraProjection, WorldToScreenAndBackRoundTrips) {
  TestWorld tw;
  // The third pose adds roll and a viewport smaller than the screen. The last looks straight down
  // in orthographic view, where the field of view has no bearing.
  struct Pose {
    Vector3 position, euler;
    bool ortho;
    float fov;
    Rect viewport;
  } poses[] = {
      {{0, 0, 0}, {0, 0, 0}, false, 60, {0, 0, 1, 1}},
      {{3, 12, -40}, {25, 130, 0}, false, 35, {0, 0, 1, 1}},
      {{-5, 2, 8}, {-10, -75, 20}, false, 100, {0.25f, 0.1f, 0.5f, 0.8f}},
      {{1, 30, 1}, {90, 0, 0}, true, 60, {0, 0, 1, 1}},
  };
  Vector3 points[] = {{0, 0, 20}, {4, -3, 15}, {-20, 7, 60}, {100, 1, -40}};
  for (const Pose& p : poses) {
    Camera* cam = MakeCamera(p.position, p.euler);
    cam->SetOrthographic(p.ortho);
    cam->SetFieldOfView(p.fov);
    cam->SetViewportRect(p.viewport);
    for (Vector3 w : points) {
      Vector3 s = cam->WorldToScreenPoint(w);
      if (s.z <= 0) continue;  // behind the camera there is nothing to come back to
      // The tolerance is wider than for the forward checks, as the way back multiplies float error
      // by distances of tens of metres.
      ExpectNear(cam->ScreenToWorldPoint(s), w, 2e-3f);
      ExpectNear(cam->ViewportToWorldPoint(cam->WorldToViewportPoint(w)), w, 2e-3f);
    }
  }
}

TEST(CameraProjection, MatricesAgreeWithTheConversions) {
  TestWorld tw;
  for (bool ortho : {false, true}) {
    Camera* cam = MakeCamera({2, 3, -7}, {15, 40, 0});
    cam->SetOrthographic(ortho);
    for (Vector3 w : {Vector3{2, 3, 5}, Vector3{10, -4, 30}, Vector3{-6, 8, 12}}) {
      // World to camera, then camera to clip space. The result is compared with normalized
      // coordinates, so the projection step has to include the division by w.
      Vector3 ndc = cam->ProjectionMatrix().MultiplyPoint(cam->WorldToCameraMatrix().MultiplyPoint(w));
      Vector3 vp = cam->WorldToViewportPoint(w);
      // Clip space runs from -1 to 1 and the viewport from 0 to 1, so 0.75 of the viewport is 0.5
      // here.
      EXPECT_NEAR(ndc.x, vp.x * 2 - 1, 1e-4f);
      EXPECT_NEAR(ndc.y, vp.y * 2 - 1, 1e-4f);
      // Camera space has +z ahead, so its z equals the positive depth. Code that expects OpenGL's
      // usual view space, looking along -z, would need the sign turned.
      EXPECT_NEAR(cam->WorldToCameraMatrix().MultiplyPoint(w).z, vp.z, 1e-4f);
    }
    // The near plane maps to clip depth -1 and the far plane to +1.
    Matrix4x4 proj = cam->ProjectionMatrix();
    EXPECT_NEAR(proj.MultiplyPoint({0, 0, cam->NearClipPlane()}).z, -1, 1e-4f);
    EXPECT_NEAR(proj.MultiplyPoint({0, 0, cam->FarClipPlane()}).z, 1, 1e-3f);
  }
}

TEST(CameraProjection, ViewportRectPlacesScreenPoints) {
  TestWorld tw;
  Camera* cam = MakeCamera();
  cam->SetViewportRect({0.5f, 0, 0.5f, 1});  // the right half of the screen
  EXPECT_EQ(cam->PixelWidth(), 640);
  EXPECT_FLOAT_EQ(cam->Aspect(), 640.0f / 720.0f);
  // The middle of the right half: 640 + 320 = 960.
  ExpectNear(cam->WorldToScreenPoint({0, 0, 5}), {960, 360, 5});
  // A set aspect overrides the one worked out from the viewport until ResetAspect brings that
  // back.
  cam->SetAspect(2);
  EXPECT_FLOAT_EQ(cam->Aspect(), 2);
  cam->ResetAspect();
  EXPECT_FLOAT_EQ(cam->Aspect(), 640.0f / 720.0f);
}

TEST(CameraRays, StartOnTheNearPlaneAndPassThroughThePoint) {
  TestWorld tw;
  Camera* cam = MakeCamera({1, 2, 3}, {20, -30, 0});
  Ray centre = cam->ScreenPointToRay({640, 360});
  ExpectNear(centre.direction, cam->transform()->Forward(), 1e-5f);
  // The ray starts on the near plane, not at the camera's position, so distances along it are
  // shorter than those from the camera.
  ExpectNear(centre.origin, cam->transform()->Position() + cam->transform()->Forward() * cam->NearClipPlane(), 1e-5f);

  for (Vector3 w : {Vector3{5, 0, 30}, Vector3{-12, 9, 25}}) {
    Vector3 s = cam->WorldToScreenPoint(w);
    Ray r = cam->ScreenPointToRay(s);
    // The point of the ray's line closest to w. It equals w only if the line passes through w,
    // which is what the next check needs.
    Vector3 along = r.origin + r.direction * Vector3::Dot(w - r.origin, r.direction);
    ExpectNear(along, w, 2e-3f);
  }

  cam->SetOrthographic(true);
  Ray side = cam->ViewportPointToRay({1, 1, 0});
  ExpectNear(side.direction, cam->transform()->Forward(), 1e-5f);
  // An orthographic ray runs parallel to forward, so it stays in the corner of the view. Its start
  // already has the near plane's depth, and 50 metres on are added to that.
  ExpectNear(cam->WorldToViewportPoint(side.GetPoint(50)), {1, 1, cam->NearClipPlane() + 50}, 1e-3f);
}

TEST(CameraFrustum, PointsOnTheEdgesAreInsideAndJustPastThemOutside) {
  TestWorld tw;
  Camera* cam = MakeCamera();
  cam->SetFieldOfView(90);
  // With 90 degrees and aspect 1 the view reaches exactly d to each side at depth d. That makes
  // (10, 0, 10) an edge point and (99, 100, 99.9) one just outside, as 100 > 99.9.
  cam->SetAspect(1);
  cam->SetNearClipPlane(0.5f);
  cam->SetFarClipPlane(100);
  Frustum f = cam->GetFrustum();
  struct Case {
    Vector3 point;
    bool inside;
  } cases[] = {
      {{0, 0, 10}, true},        {{10, 0, 10}, true},       {{10.05f, 0, 10}, false},  {{-10, 0, 10}, true},
      {{-10.05f, 0, 10}, false}, {{0, 10, 10}, true},       {{0, -10.05f, 10}, false}, {{0, 0, 0.5f}, true},
      {{0, 0, 0.45f}, false},    {{0, 0, 100}, true},       {{0, 0, 100.05f}, false},  {{0, 0, -10}, false},
      {{99, 99, 99.9f}, true},   {{99, 100, 99.9f}, false},
  };
  // Points exactly on a plane count as inside, at the near and far ends as well as the sides.
  for (const Case& c : cases) EXPECT_EQ(f.Contains(c.point), c.inside) << c.point;

  // Inward normals: left, right, bottom, top, near, far.
  EXPECT_GT(f.planes[Frustum::Left].normal.x, 0);
  EXPECT_LT(f.planes[Frustum::Right].normal.x, 0);
  EXPECT_GT(f.planes[Frustum::Bottom].normal.y, 0);
  EXPECT_LT(f.planes[Frustum::Top].normal.y, 0);
  ExpectNear(f.planes[Frustum::Near].normal, {0, 0, 1});
  ExpectNear(f.planes[Frustum::Far].normal, {0, 0, -1});
}

TEST(CameraFrustum, BoxesTouchingTheViewCountAndOthersDoNot) {
  TestWorld tw;
  Camera* cam = MakeCamera({0, 0, -20}, {0, 0, 0});
  cam->SetFieldOfView(90);
  cam->SetAspect(1);
  // Bounds takes a full size, so this box reaches 0.05 from its centre. Centred at x = 20.04 it
  // starts at 19.99, inside the edge at 20; centred at 20.2 it starts at 20.15, outside even at
  // its far face's depth of 20.05.
  const Vector3 small{0.1f, 0.1f, 0.1f};
  struct Case {
    Bounds box;
    bool seen;
  } cases[] = {
      {Bounds({0, 0, 0}, small), true},
      {Bounds({20.04f, 0, 0}, small), true},  // straddles the right edge (at x = 20 for depth 20)
      {Bounds({20.2f, 0, 0}, small), false},
      {Bounds({0, 0, -40}, small), false},        // behind
      {Bounds({0, 0, -20}, {4, 4, 4}), true},     // around the camera itself
      {Bounds({0, 0, 982}, {10, 10, 10}), true},  // reaches into the far end (world z 980)
      {Bounds({0, 0, 1000}, {10, 10, 10}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(cam->BoundsInFrustum(c.box), c.seen) << c.box.center;

  cam->SetOrthographic(true);
  cam->SetOrthographicSize(5);
  // The top edge is at y = 5: this box starts at 4.99 and touches the view, the next starts at
  // 5.15 and doesn't.
  EXPECT_TRUE(cam->BoundsInFrustum(Bounds({0, 5.04f, 0}, small)));
  EXPECT_FALSE(cam->BoundsInFrustum(Bounds({0, 5.2f, 0}, small)));
}

TEST(CameraMain, IsTheFirstEnabledCameraTaggedMainCamera) {
  TestWorld tw;
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera* other = MakeCamera({}, {}, "Other");
  // Being the only camera isn't enough; without the tag there is no main camera.
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera* main = MakeCamera({}, {}, "Main Camera");
  main->gameObject()->SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(), main);
  EXPECT_EQ(Camera::AllCameras().size(), 2u);

  // Disabling takes the camera out of the enabled list, and enabling it again puts it at the end.
  // That is why the spare stays the main camera below.
  main->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera* spare = MakeCamera({}, {}, "Spare");
  spare->gameObject()->SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(), spare);
  main->SetEnabled(true);
  EXPECT_EQ(Camera::Main(), spare);  // enable order: the spare came first this time

  // Deactivating the object counts like disabling its camera, so the next tagged one takes over.
  spare->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::Main(), main);
  Destroy(main->gameObject());
  // The frame lets the destruction take effect before the list is read. Only the untagged camera
  // is left, as the spare is still inactive.
  tw.Frames(1);
  EXPECT_EQ(Camera::Main(), nullptr);
  EXPECT_EQ(Camera::AllCameras(), std::vector<Camera*>{other});
}

TEST(CameraCulling, LayerDistancesMaskAndFrustumDecideWhatIsDrawn) {
  TestWorld tw;
  Camera* cam = MakeCamera();
  // Zeroed, and a distance of 0 means the layer has none of its own and uses the far plane.
  std::array<float, kLayerCount> distances{};
  distances[12] = 200;
  distances[8] = 15000;  // beyond the far plane: the far plane wins
  cam->SetLayerCullDistances(distances);
  EXPECT_FLOAT_EQ(cam->CullDistanceOfLayer(12), 200);
  EXPECT_FLOAT_EQ(cam->CullDistanceOfLayer(8), 1000);
  EXPECT_FLOAT_EQ(cam->CullDistanceOfLayer(0), 1000);
  // A layer number out of range also falls back to the far plane.
  EXPECT_FLOAT_EQ(cam->CullDistanceOfLayer(-1), 1000);

  GameObject* cube = CreatePrimitive(PrimitiveType::Cube);
  cube->SetLayer(12);
  auto* r = cube->GetComponent<MeshRenderer>();
  cube->transform()->SetPosition({0, 0, 150});
  EXPECT_TRUE(cam->IsVisible(*r));
  cube->transform()->SetPosition({0, 0, 250});
  EXPECT_FALSE(cam->IsVisible(*r));
  // The cube hasn't moved from 250, but layer 0 is drawn up to the far plane at 1000, so the
  // layer's distance alone had hidden it.
  cube->SetLayer(0);
  EXPECT_TRUE(cam->IsVisible(*r));

  // Everything but the cube's layer. The mask, the renderer's enabled state and the frustum are
  // each made the only reason to hide the cube, with the one before restored first.
  cam->SetCullingMask(~LayerMask::Of(0));
  EXPECT_FALSE(cam->IsVisible(*r));
  cam->SetCullingMask(LayerMask::Everything());
  r->SetEnabled(false);
  EXPECT_FALSE(cam->IsVisible(*r));
  r->SetEnabled(true);
  cube->transform()->SetPosition({0, 0, -5});
  EXPECT_FALSE(cam->IsVisible(*r));

  // Spherical distances count the sideways offset too.
  cube->SetLayer(12);
  // The depth of 180 is within the layer's 200, but the straight-line distance is sqrt(150² +
  // 180²), about 234. Only the spherical test rejects it.
  cube->transform()->SetPosition({150, 0, 180});
  // At 120 degrees the view reaches about 554 to each side at depth 180, so the frustum can't be
  // what hides the cube at x = 150.
  cam->SetFieldOfView(120);
  EXPECT_TRUE(cam->IsVisible(*r));
  cam->SetLayerCullSpherical(true);
  EXPECT_FALSE(cam->IsVisible(*r));
}

namespace {

// Adds `amount` to the red channel of every pixel, and counts its calls.
class TintEffect : public Component, public ImageEffect {
 public:
  float amount = 0.2f;
  int calls = 0;
  void OnRenderImage(const RenderTexture& source, RenderTexture& destination) override {
    ++calls;
    // Copying first gives the destination the source's size and its other channels. The source is
    // const and has to stay as it was.
    destination.Pixels() = source.Pixels();
    PixelImage& img = destination.Pixels();
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        Color c = img.GetPixel(x, y);
        c.r += amount;
        img.SetPixel(x, y, c);
      }
  }
};

}  // namespace

TEST(CameraImageEffects, RunInComponentOrderAndSkipDisabledOnes) {
  TestWorld tw;
  Camera* cam = MakeCamera();
  RenderTexture source(4, 2), destination(4, 2);
  source.Pixels() = PixelImage(4, 2, Color(0, 0.5f, 0, 1));

  cam->ApplyImageEffects(source, destination);  // none: a copy
  EXPECT_EQ(destination.Pixels().rgba, source.Pixels().rgba);

  auto* first = cam->gameObject()->AddComponent<TintEffect>();
  auto* second = cam->gameObject()->AddComponent<TintEffect>();
  cam->ApplyImageEffects(source, destination);
  // Each effect adds 0.2, so 0.4 shows that the second worked on the first one's output. Given the
  // original source, it would have left 0.2.
  EXPECT_NEAR(destination.Pixels().GetPixel(3, 1).r, 0.4f, 0.01f);
  EXPECT_NEAR(source.Pixels().GetPixel(3, 1).r, 0.0f, 0.01f);  // the source is left alone

  second->SetEnabled(false);
  cam->ApplyImageEffects(source, destination);
  EXPECT_NEAR(destination.Pixels().GetPixel(0, 0).r, 0.2f, 0.01f);
  // The first effect ran in both passes after it was added, the second only in the one before it
  // was disabled.
  EXPECT_EQ(first->calls, 2);
  EXPECT_EQ(second->calls, 1);
  EXPECT_FALSE(Graphics::SupportsImageEffects());  // headless
}
