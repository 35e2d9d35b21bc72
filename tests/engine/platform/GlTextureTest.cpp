// Textures made by code in frames drawn by the OpenGL backend: tiling, offset, wrapping, mipmaps.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "tests/support/WindowFixture.h"

using namespace Engine;

namespace {

float Brightness(Color c) { return (c.r + c.g + c.b) / 3; }

// Draws textured quads in a real window and reads the frame back, so the checks are made on screen
// pixels rather than on texture state.
class GlTextures : public TestSupport::WindowTest {
 protected:
  void SetUp() override {
    TestSupport::WindowTest::SetUp();
    // A skipped or failed base SetUp leaves no window to draw in. Returning here leaves camera
    // null, which is harmless because GoogleTest then doesn't run the test body.
    if (IsSkipped() || HasFatalFailure()) return;
    camera = MainCamera(Color::Blue());
  }
  // A quad facing the camera, w x h metres, with its own unlit textured material.
  std::shared_ptr<Material> Quad(std::shared_ptr<Texture> texture, Vector3 at, Vector2 size) {
    GameObject* quad = CreatePrimitive(PrimitiveType::Quad);
    quad->transform()->SetPosition(at);
    quad->transform()->SetLocalScale({size.x, size.y, 1});
    auto m = Material::Create("Unlit/Texture");
    m->SetMainTexture(std::move(texture));
    // The renderer and the caller hold the same material, so a scale or offset set later on the
    // returned pointer shows in the next frame.
    quad->GetComponent<MeshRenderer>()->SetSharedMaterial(m);
    return m;
  }
  Camera* camera = nullptr;
};

// Left half black, right half white.
std::shared_ptr<Texture2D> HalfAndHalf() {
  auto t = std::make_shared<Texture2D>(8, 1, "Stripe");
  for (int x = 0; x < 8; ++x) t->SetPixel(x, 0, x < 4 ? Color::Black() : Color::White());
  return t;
}

TEST_F(GlTextures, ATiledTextureShowsItsPatternAsOftenAsItsTilingAsksWhenItRepeats) {
  struct Case {
    const char* what;
    TextureWrapMode wrap;
    Vector2 scale, offset;
    // Light-to-dark changes met from left to right. With tiling 4 and offset 0.5 the pattern
    // coordinate runs from 0.5 to 4.5: it starts in white and is dark from 1, 2, 3 and 4, each for
    // half a unit, so 4 runs.
    int darkRuns;
    bool startsDark;
  } cases[] = {
      {"repeated four times", TextureWrapMode::Repeat, {4, 1}, {0, 0}, 4, true},
      {"repeated four times, half a pattern on", TextureWrapMode::Repeat, {4, 1}, {0.5f, 0}, 4, false},
      {"once", TextureWrapMode::Repeat, {1, 1}, {0, 0}, 1, true},
      {"tiled four times but clamped: the edge's white past the first",
       TextureWrapMode::Clamp,
       {4, 1},
       {0, 0},
       1,
       true},
  };
  auto texture = HalfAndHalf();
  auto material = Quad(texture, {0, 0, 0}, {4, 1});
  // The scan stops 0.05 m inside the quad's edges at x = -2 and 2. The blue background has a
  // brightness of about 1/3 and would count as dark.
  const int left = static_cast<int>(camera->WorldToScreenPoint({-1.95f, 0, 0}).x);
  const int right = static_cast<int>(camera->WorldToScreenPoint({1.95f, 0, 0}).x);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Texture and material are shared by the cases, so each one sets wrap, scale and offset again
    // and nothing carries over.
    texture->SetWrapMode(c.wrap);
    material->SetMainTextureScale(c.scale);
    material->SetMainTextureOffset(c.offset);
    const PixelImage frame = Frame();
    int runs = 0;
    bool dark = false;
    for (int x = left; x <= right; ++x) {
      const bool d = Brightness(At(frame, x, kHeight / 2)) < 0.5f;
      if (x == left) {
        EXPECT_EQ(d, c.startsDark);
      }
      // Because dark starts as false, a dark first column counts as a run of its own.
      if (d && !dark) ++runs;
      dark = d;
    }
    EXPECT_EQ(runs, c.darkRuns);
  }
}

TEST_F(GlTextures, AFineTextureSeenFromAfarIsItsAverageRatherThanItsPixels) {
  // One-pixel checks, 64 across a quad 16 pixels wide on screen: without smaller copies to sample,
  // each screen pixel would land on a black or a white check.
  auto checks = std::make_shared<Texture2D>(64, 64, "Checks");
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) checks->SetPixel(x, y, (x + y) % 2 ? Color::White() : Color::Black());
  Quad(checks, {0, 0, 0}, {0.4f, 0.4f});
  const PixelImage frame = Frame();
  const Vector3 centre = camera->WorldToScreenPoint({0, 0, 0});
  // 25 samples within 4 pixels of the centre, well inside the quad's half width of 8. A single
  // black or white check would read 0 or 1, far outside 0.35 to 0.65.
  for (int dy = -4; dy <= 4; dy += 2)
    for (int dx = -4; dx <= 4; dx += 2) {
      const float b = Brightness(At(frame, static_cast<int>(centre.x) + dx, static_cast<int>(centre.y) + dy));
      EXPECT_NEAR(b, 0.5f, 0.15f) << "at " << dx << ", " << dy;
    }
}

}  // namespace
