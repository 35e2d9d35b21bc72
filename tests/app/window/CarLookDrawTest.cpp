// The demo city's car drawn by the OpenGL backend from outside: its lamps glow, its glass is dark,
// its paint and its tyres show where they are. With VANTAGE_CAR_PICTURES set to a folder, each
// view is saved there as a PNG to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "content/settings/ProjectLayers.h"
#include "content/templates/Car.h"
#include "engine/core/Templates.h"
#include "engine/physics/Collider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/vehicles/DrivableCar.h"
#include "tests/support/WindowFixture.h"

using namespace Engine;

namespace {

const Color kSky{0.55f, 0.7f, 0.9f};

float Brightest(Color c) { return std::max({c.r, c.g, c.b}); }

class CarLookDraw : public TestSupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped()) return;
    Content::ApplyLayers(World());
    Content::RegisterCarTemplates(World());
    GameObject::Create("PoolManager")->AddComponent<Game::GlobalComponent::PoolManager>();
    GameObject* ground = CreatePrimitive(PrimitiveType::Plane);
    ground->SetName("Ground");
    ground->transform()->SetLocalScale({4, 1, 4});
    ground->GetComponent<MeshRenderer>()->SetSharedMaterial(Material::Create("Standard"));
    ground->GetComponent<MeshRenderer>()->sharedMaterial()->SetColor(Color(0.45f, 0.45f, 0.42f));
    ground->AddComponent<BoxCollider>()->SetSize({10, 0.01f, 10});
    ground->SetLayer(Content::Layer::Terrain);
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetRotation(Quaternion::Euler(45, 120, 0));
    auto* light = sun->AddComponent<Light>();
    light->SetType(LightType::Directional);
    light->SetIntensity(1);
    camera = MainCamera(kSky, {0, 0, 0});
    GameObject* lent = Game::GlobalComponent::PoolManager::Instance().GetFromPool(
        Templates::Prototype(Content::kCarTemplate), {0, 0.05f, 0}, Quaternion::Identity());
    ASSERT_NE(lent, nullptr);
    car = lent->GetComponent<Game::Vehicle::DrivableCar>();
    for (int i = 0; i < 30; ++i) World().Step(1.0f / 60.0f);  // settled on its substrate
  }
  // The car seen from `eye`, looking at its middle; saved when pictures are asked for.
  PixelImage View(Vector3 eye, const char* name) {
    camera->transform()->SetPosition(eye);
    camera->transform()->LookAt(car->transform()->TransformPoint({0, 0.8f, 0}));
    PixelImage image = Frame();
    if (const char* folder = std::getenv("VANTAGE_CAR_PICTURES")) {
      const std::string path = std::string(folder) + "/car-" + name + ".png";
      EXPECT_TRUE(ScreenCapture::CaptureScreenshot(path)) << path;
    }
    return image;
  }
  // The colour drawn where a part of the car's look is (a point in its own frame).
  Color AtPart(const PixelImage& image, const char* path, Vector3 local = {}) {
    const Transform* part = car->transform()->Find(path);
    EXPECT_NE(part, nullptr) << path;
    if (!part) return kSky;
    const Vector3 p = camera->WorldToScreenPoint(part->TransformPoint(local));
    return At(image, static_cast<int>(p.x), static_cast<int>(p.y));
  }

  Camera* camera = nullptr;
  Game::Vehicle::DrivableCar* car = nullptr;
};

TEST_F(CarLookDraw, FromTheFrontTheHeadlightsGlowAboveThePaintAndTheWindscreenIsDark) {
  const PixelImage image = View({-3.2f, 1.8f, 4.6f}, "front");
  const Color lamp = AtPart(image, "BodyLook/HeadlightL", {0, 0, 0.5f});
  const Color glass = AtPart(image, "BodyLook/Windscreen", {-0.2f, 1.17f, 0.68f});
  const Color hull = AtPart(image, "BodyLook/Hull", {-0.2f, 0.2f, 0.5f});
  EXPECT_GT(std::min({lamp.r, lamp.g, lamp.b}), 0.8f);
  EXPECT_LT(Brightest(glass), 0.2f);
  // The paint, lit: its strongest channel is the paint's.
  const Color paint = car->BodyMaterials.at(static_cast<std::size_t>(car->bodyMaterialIndex))->color();
  const auto strongest = [](Color c) { return c.r >= c.g && c.r >= c.b ? 0 : c.g >= c.b ? 1 : 2; };
  EXPECT_EQ(strongest(hull), strongest(paint));
  EXPECT_GT(Brightest(hull), 0.15f);
}

TEST_F(CarLookDraw, FromTheBackTheTailLightsAreRedAndFromTheSideTheWheelsShowTyreAndRim) {
  const PixelImage back = View({3, 1.8f, -5}, "back");
  const Color tail = AtPart(back, "BodyLook/TailLightR", {0, 0, -0.5f});
  EXPECT_GT(tail.r, 0.4f);
  EXPECT_LT(std::max(tail.g, tail.b), 0.25f);
  EXPECT_LT(Brightest(AtPart(back, "BodyLook/RearWindow", {0, 1.17f, -1.06f})), 0.2f);

  const PixelImage side = View({-6, 1, 0}, "side");
  // The parked car's front left wheel: the rim's middle light, the tyre's tread dark.
  const Color rim = AtPart(side, "SimpleModel/WheelFL", {-0.14f, 0, 0});
  const Color tyre = AtPart(side, "SimpleModel/WheelFL", {-0.14f, -0.3f, 0});
  EXPECT_GT(Brightest(rim), Brightest(tyre) + 0.15f);
  EXPECT_LT(Brightest(tyre), 0.15f);
  EXPECT_LT(Brightest(AtPart(side, "BodyLook/SideWindowsL", {-0.8f, 1.17f, 0.2f})), 0.2f);
  // On its wheels, the front ones steered left: a picture only (the looks' poses are tested
  // without a window).
  car->SimpleModel->SetActive(false);
  car->Wheels->SetActive(true);
  for (const char* front : {"WheelFL", "WheelFR"})
    car->Wheels->transform()->Find(front)->GetComponent<WheelCollider>()->SetSteerAngle(-25);
  for (int i = 0; i < 20; ++i) World().Step(1.0f / 60.0f);
  View({-4, 3, 4.5f}, "steered");
}

}  // namespace
