// The "Water" program in frames drawn by the OpenGL backend: water over shallow and deep floors,
// seen from above.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "tests/support/WindowFixture.h"

using namespace Engine;

namespace {

float DistanceTo(Color a, Color b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

class GlWater : public TestSupport::WindowTest {
 protected:
  void SetUp() override {
    TestSupport::WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    camera = MainCamera(Color::Black(), {0, 7, -2});
    camera->transform()->SetEulerAngles({70, 0, 0});
    GameObject* light = GameObject::Create("Sun");
    light->transform()->SetForward(Vector3{0.3f, -1, 0.4f}.Normalized());
    light->AddComponent<Light>()->SetType(LightType::Directional);
    water = Material::Create("Water");
    // Two pools side by side, one over a floor 0.2 m down, the other over one 5 m down.
    shallowFloor = Floor({-1.6f, -0.2f, 0});
    deepFloor = Floor({1.6f, -5, 0});
    for (float x : {-1.6f, 1.6f}) {
      GameObject* surface = CreatePrimitive(PrimitiveType::Plane);
      surface->transform()->SetPosition({x, 0, 0});
      surface->transform()->SetLocalScale({0.3f, 1, 0.3f});
      surface->GetComponent<MeshRenderer>()->SetSharedMaterial(water);
    }
  }
  // A dark unlit floor under a pool, wide enough to fill the pool's view even 5 m down.
  std::shared_ptr<Material> Floor(Vector3 at) {
    GameObject* floor = CreatePrimitive(PrimitiveType::Plane);
    floor->transform()->SetPosition(at);
    floor->transform()->SetLocalScale({0.3f, 1, 0.3f});
    auto m = Material::Create("Unlit/Color");
    m->SetColor({0.12f, 0.1f, 0.08f, 1});
    floor->GetComponent<MeshRenderer>()->SetSharedMaterial(m);
    return m;
  }
  Color Pixel(const PixelImage& frame, Vector3 world) {
    const Vector3 p = camera->WorldToScreenPoint(world);
    return At(frame, static_cast<int>(p.x), static_cast<int>(p.y));
  }

  Camera* camera = nullptr;
  std::shared_ptr<Material> water, shallowFloor, deepFloor;
};

TEST_F(GlWater, DeepWaterIsNearerItsDeepColourAndShallowWaterShowsTheFloor) {
  // Both pools' middles, seen through the surface.
  const Vector3 shallow{-1.6f, 0, 0}, deep{1.6f, 0, 0};
  PixelImage frame = Frame();
  const Color deepColor = water->GetColor("_DeepColor");
  const Color overShallow = Pixel(frame, shallow), overDeep = Pixel(frame, deep);
  EXPECT_LT(DistanceTo(overDeep, deepColor) + 0.1f, DistanceTo(overShallow, deepColor))
      << "deep (" << overDeep.r << ", " << overDeep.g << ", " << overDeep.b << "), shallow (" << overShallow.r << ", "
      << overShallow.g << ", " << overShallow.b << ")";
  EXPECT_GT(overShallow.b, 0.2f) << "the water's own tint";

  // A red floor under the shallow pool shows through its surface; under the deep one it hardly does.
  shallowFloor->SetColor({0.9f, 0, 0, 1});
  deepFloor->SetColor({0.9f, 0, 0, 1});
  frame = Frame();
  EXPECT_GT(Pixel(frame, shallow).r, overShallow.r + 0.2f) << "the shallow floor through the water";
  EXPECT_LT(Pixel(frame, deep).r, overDeep.r + 0.15f) << "the deep floor is mostly hidden";
}

TEST_F(GlWater, TheRipplesMoveWithTime) {
  const PixelImage first = Frame();
  PixelImage later;
  for (int i = 0; i < 30; ++i) later = Frame();  // half a second on
  int changed = 0, inPool = 0;
  for (float x = -2.2f; x <= -1.0f; x += 0.1f)
    for (float z = -0.6f; z <= 0.6f; z += 0.1f) {
      const Color a = Pixel(first, {x, 0, z}), b = Pixel(later, {x, 0, z});
      ++inPool;
      if (DistanceTo(a, b) > 0.01f) ++changed;
    }
  EXPECT_GT(changed, inPool / 3) << changed << " of " << inPool << " pixels changed";
}

}  // namespace
