// The sun's shadows in frames drawn by the OpenGL backend: a cube on a plane, lit from one side.
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/StaticBatch.h"
#include "tests/support/WindowFixture.h"

using namespace Engine;

namespace {

float Brightness(Color c) { return (c.r + c.g + c.b) / 3; }

class GlShadows : public TestSupport::WindowTest {
 public:
  void SetUp() override {
    TestSupport::WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    camera = MainCamera(Color::Black(), {0, 6, -6});
    camera->transform()->SetEulerAngles({45, 0, 0});
    // Low from the left (-x), so the cube's shadow falls on the ground to its right.
    GameObject* light = GameObject::Create("Sun");
    light->transform()->SetForward(Vector3{1, -0.8f, 0}.Normalized());
    sun = light->AddComponent<Light>();
    sun->SetType(LightType::Directional);
    sun->SetShadows(LightShadows::Soft);
    QualitySettings::SetShadows(ShadowQuality::All);
  }
  // A fresh plane and a unit cube standing on it, as new to the batcher.
  void Build() {
    if (ground) DestroyImmediate(ground);
    if (cube) DestroyImmediate(cube);
    ground = CreatePrimitive(PrimitiveType::Plane);
    cube = CreatePrimitive(PrimitiveType::Cube);
    cube->transform()->SetPosition({0, 0.5f, 0});
  }
  StaticBatcher& Batcher() { return World().GetSystem<RenderSystem>().StaticBatches(); }
  // The ground's brightness a metre to the cube's lit side and a metre to its far side.
  std::pair<float, float> GroundBesideTheCube() {
    PixelImage frame = Frame();
    auto at = [&](Vector3 world) {
      const Vector3 p = camera->WorldToScreenPoint(world);
      return Brightness(At(frame, static_cast<int>(p.x), static_cast<int>(p.y)));
    };
    return {at({-1.0f, 0, 0}), at({1.0f, 0, 0})};
  }
  MeshRenderer* Ground() { return ground->GetComponent<MeshRenderer>(); }
  MeshRenderer* Cube() { return cube->GetComponent<MeshRenderer>(); }

  Camera* camera = nullptr;
  GameObject* ground = nullptr;
  GameObject* cube = nullptr;
  Light* sun = nullptr;
};

TEST_F(GlShadows, TheGroundAwayFromTheSunIsDarkerBesideTheCubeOnlyWhileShadowsAreOnAndTaken) {
  struct Case {
    const char* what;
    std::function<void(GlShadows&)> set;
    bool shadow;      // the far side is darker
    bool shadowPass;  // casters were drawn into the map
  } cases[] = {
      {"soft shadows", [](GlShadows&) {}, true, true},
      {"hard shadows", [](GlShadows& t) { t.sun->SetShadows(LightShadows::Hard); }, true, true},
      {"soft shadows drawn hard", [](GlShadows&) { QualitySettings::SetShadows(ShadowQuality::HardOnly); }, true, true},
      {"a cube casting from both sides", [](GlShadows& t) { t.Cube()->SetShadowCasting(ShadowCastingMode::TwoSided); },
       true, true},
      {"a cube drawn only as a shadow",
       [](GlShadows& t) { t.Cube()->SetShadowCasting(ShadowCastingMode::ShadowsOnly); }, true, true},
      {"shadows off in the quality settings", [](GlShadows&) { QualitySettings::SetShadows(ShadowQuality::Disable); },
       false, false},
      {"a light without shadows", [](GlShadows& t) { t.sun->SetShadows(LightShadows::None); }, false, false},
      {"ground taking no shadows", [](GlShadows& t) { t.Ground()->SetReceiveShadows(false); }, false, true},
      {"a cube casting none", [](GlShadows& t) { t.Cube()->SetShadowCasting(ShadowCastingMode::Off); }, false, true},
      {"nothing casting",
       [](GlShadows& t) {
         t.Cube()->SetShadowCasting(ShadowCastingMode::Off);
         t.Ground()->SetShadowCasting(ShadowCastingMode::Off);
       },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case from the same start: the settings as SetUp left them, a new cube and plane.
    QualitySettings::SetShadows(ShadowQuality::All);
    sun->SetShadows(LightShadows::Soft);
    Build();
    c.set(*this);
    // Drawn on their own, then once the two still renderers have been batched.
    for (const bool batched : {false, true}) {
      SCOPED_TRACE(batched ? "batched" : "on their own");
      if (batched) {
        for (int i = 0; i < StaticBatcher::kSettleFrames; ++i) Frame();
        ASSERT_TRUE(Batcher().IsBatched(*Cube()));
        ASSERT_TRUE(Batcher().IsBatched(*Ground()));
      } else {
        ASSERT_FALSE(Batcher().IsBatched(*Cube()));
      }
      const auto [lit, far] = GroundBesideTheCube();
      EXPECT_GT(lit, 0.5f) << "the ground in the sun";
      if (c.shadow)
        EXPECT_LT(far, lit - 0.25f) << "the cube's shadow";
      else
        EXPECT_NEAR(far, lit, 0.02f) << "no shadow";
      if (c.shadowPass)
        EXPECT_GT(backend->ShadowDrawCalls(), 0);
      else
        EXPECT_EQ(backend->ShadowDrawCalls(), 0) << "no shadow pass at all";
    }
  }
}

}  // namespace
