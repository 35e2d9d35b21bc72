// Static boxes drawn by the OpenGL backend once they are batched: fewer draws, the same picture,
// and a box that moves, changes colour, is disabled or goes is drawn as it now is.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/StaticBatch.h"
#include "tests/support/WindowFixture.h"

using namespace Engine;

namespace {

const Color kBackground = Color::Black();
const Color kBox = Color::Red();

bool Near(Color a, Color b) {
  return std::fabs(a.r - b.r) < 0.02f && std::fabs(a.g - b.g) < 0.02f && std::fabs(a.b - b.b) < 0.02f;
}

class StaticBatchDraw : public TestSupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped()) return;
    camera = MainCamera(kBackground, {10, 18, -14});  // no sky: the draws are the boxes'
    camera->transform()->LookAt(Vector3{10, 0, 6});
    camera->SetFarClipPlane(300);
    material = Material::Create("Unlit/Color");
    material->SetColor(kBox);
  }
  // A 5 x 5 grid of small boxes, all within the cell from (0, 0) to (100, 100).
  void Grid() {
    for (int i = 0; i < 25; ++i)
      boxes.push_back(Box({4.0f + 3 * static_cast<float>(i % 5), 0, 1.0f + 3 * static_cast<float>(i / 5)}));
  }
  GameObject* Box(Vector3 at) {
    GameObject* box = CreatePrimitive(PrimitiveType::Cube);
    box->transform()->SetPosition(at);
    box->GetComponent<MeshRenderer>()->SetSharedMaterial(material);
    return box;
  }
  StaticBatcher& Batcher() { return World().GetSystem<RenderSystem>().StaticBatches(); }
  bool Batched(GameObject* go) { return Batcher().IsBatched(*go->GetComponent<MeshRenderer>()); }
  // Enough frames for what stood still to join its batch; the picture of the last.
  PixelImage Settle() {
    for (int i = 0; i + 1 < StaticBatcher::kSettleFrames; ++i) World().Step(1.0f / 60.0f);
    return Frame();
  }
  Color AtWorld(const PixelImage& image, Vector3 world) {
    const Vector3 p = camera->WorldToScreenPoint(world);
    return At(image, static_cast<int>(p.x), static_cast<int>(p.y));
  }

  Camera* camera = nullptr;
  std::shared_ptr<Material> material;
  std::vector<GameObject*> boxes;
};

TEST_F(StaticBatchDraw, ACellOfStillBoxesOfOneMaterialDrawsInOneCallAndLooksTheSame) {
  Grid();
  const PixelImage alone = Frame();
  EXPECT_EQ(backend->DrawCalls(), 25);
  const PixelImage batched = Settle();
  ASSERT_TRUE(Batched(boxes.front()));
  EXPECT_EQ(Batcher().BatchCount(), 1u);
  EXPECT_EQ(backend->DrawCalls(), 1);
  int boxPixels = 0, differing = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Color a = At(alone, x, y), b = At(batched, x, y);
      boxPixels += Near(a, kBox);
      differing += !Near(a, b);
    }
  EXPECT_GT(boxPixels, kWidth * kHeight / 50) << "the boxes are on screen";
  // Placed on the processor rather than by the vertex program, an edge may round to the next pixel.
  EXPECT_LE(differing, boxPixels / 100);
}

TEST_F(StaticBatchDraw, ABoxThatChangesIsDrawnAsItNowIsAndTheRestOfItsBatchStays) {
  const Vector3 away{22, 0, 7};  // just right of the grid, in the same cell
  struct Case {
    const char* what;
    std::function<void(GameObject*)> change;
    Color atOldPlace;  // where the box stood
    bool drawnAway;
  } cases[] = {
      {"moved", [&](GameObject* go) { go->transform()->SetPosition(away); }, kBackground, true},
      {"recoloured", [](GameObject* go) { go->GetComponent<MeshRenderer>()->material()->SetColor(Color::Blue()); },
       Color::Blue(), false},
      {"disabled", [](GameObject* go) { go->GetComponent<MeshRenderer>()->SetEnabled(false); }, kBackground, false},
      {"deactivated", [](GameObject* go) { go->SetActive(false); }, kBackground, false},
      {"destroyed", [](GameObject* go) { DestroyImmediate(go); }, kBackground, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (GameObject* b : boxes) DestroyImmediate(b);
    boxes.clear();
    Grid();
    const PixelImage before = Settle();
    GameObject* changed = boxes[12];  // the middle one
    const Vector3 place = changed->transform()->Position();
    const Vector3 neighbour = boxes[11]->transform()->Position();
    const Vector3 seen = camera->WorldToViewportPoint(away);
    ASSERT_TRUE(seen.x > 0.05f && seen.x < 0.95f && seen.y > 0.05f && seen.y < 0.95f && seen.z > 0);
    ASSERT_TRUE(Batched(changed));
    ASSERT_TRUE(Near(AtWorld(before, place), kBox));
    ASSERT_TRUE(Near(AtWorld(before, away), kBackground));

    c.change(changed);
    const PixelImage after = Frame();
    EXPECT_TRUE(Near(AtWorld(after, place), c.atOldPlace));
    EXPECT_TRUE(Near(AtWorld(after, away), c.drawnAway ? kBox : kBackground));
    EXPECT_TRUE(Near(AtWorld(after, neighbour), kBox)) << "the rest of the batch is still drawn";
    if (std::string_view(c.what) == "destroyed") boxes.erase(boxes.begin() + 12);
  }
}

TEST_F(StaticBatchDraw, BoxesEachLitByItsOwnLampLookTheSameWhenMoreLampsReachTheirBatchThanADrawTakes) {
  // Ten lit boxes, each with a lamp just above it that reaches it and no other; the batch's box
  // is reached by all ten, two more than a draw takes.
  auto lit = Material::Create("Standard");
  for (int i = 0; i < 10; ++i) {
    const Vector3 at{4.0f + 5 * static_cast<float>(i % 5), 0, 2.0f + 5 * static_cast<float>(i / 5)};
    GameObject* box = Box(at);
    box->GetComponent<MeshRenderer>()->SetSharedMaterial(lit);
    boxes.push_back(box);
    GameObject* lamp = GameObject::Create("Lamp");
    lamp->transform()->SetPosition(at + Vector3{0, 1.5f, 0});
    auto* light = lamp->AddComponent<Light>();
    light->SetType(LightType::Point);
    light->SetRange(2);
    light->SetIntensity(2);
    light->SetColor(i % 2 ? Color::Green() : Color::Blue());
  }
  const PixelImage alone = Frame();
  const PixelImage settled = Settle();
  ASSERT_TRUE(Batched(boxes.front()));
  EXPECT_EQ(backend->DrawCalls(), 10) << "drawn one by one, each with its own lamp";
  for (GameObject* box : boxes) {
    const Vector3 top = box->transform()->Position() + Vector3{0, 0.5f, 0};
    const Color a = AtWorld(alone, top), b = AtWorld(settled, top);
    EXPECT_TRUE(Near(a, b)) << box->transform()->Position() << ": (" << a.r << ", " << a.g << ", " << a.b << ") then ("
                            << b.r << ", " << b.g << ", " << b.b << ")";
    EXPECT_GT(a.g + a.b, 2 * (a.r + 0.05f)) << "lit by its lamp";
  }
}

TEST_F(StaticBatchDraw, OnlyTheBatchesBeforeTheCameraAndWithinItsFarClipAreDrawn) {
  // Each in its own cell: before the camera, behind it, and past its far clip (300).
  GameObject* before = Box({10, 0, 60});
  GameObject* behind = Box({10, 0, -150});
  GameObject* past = Box({10, 0, 450});
  Settle();
  ASSERT_TRUE(Batched(before) && Batched(behind) && Batched(past));
  EXPECT_EQ(Batcher().BatchCount(), 3u);
  EXPECT_EQ(backend->DrawCalls(), 1);
}

}  // namespace
