#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <filesystem>
#include <memory>

#include "engine/render/RenderSystem.h"
#include "engine/render/ScreenCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;
using TestSupport::TempDir;

namespace {

// Hands back a fixed picture as the frame it drew.
class PictureBackend : public RenderBackend {
 public:
  explicit PictureBackend(PixelImage picture) : picture_(std::move(picture)) {}
  std::string_view Name() const override { return "picture"; }
  void DrawFrame(RenderSystem&) override { ++frames; }
  bool ReadFrame(PixelImage& out, std::string&) override {
    out = picture_;
    return true;
  }
  int frames = 0;

 private:
  PixelImage picture_;
};

// Four different corners make a flip, a mirror or a swapped channel visible, and the
// half-transparent one shows whether alpha survives.
PixelImage TwoByTwo() {
  PixelImage img(2, 2);
  img.SetPixel(0, 0, Color::Red());  // top-left
  img.SetPixel(1, 0, Color::Green());
  img.SetPixel(0, 1, Color::Blue());
  img.SetPixel(1, 1, Color(1, 1, 1, 0.5f));
  return img;
}

struct Decoded {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  // Pixels lie row by row, four bytes each: in an image 6 wide, (5, 0) starts at byte 20. There is
  // no bounds check, so callers check the size first.
  Color At(int x, int y) const {
    const unsigned char* p = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
  }
};

Decoded Load(const std::filesystem::path& file) {
  Decoded d;
  int channels = 0;
  // Asking for 4 channels gives RGBA whatever the file holds, which the indexing in At() relies
  // on. If decoding fails, rgba stays empty.
  unsigned char* data = stbi_load(file.c_str(), &d.width, &d.height, &channels, 4);
  if (data) {
    d.rgba.assign(data, data + static_cast<std::size_t>(d.width * d.height * 4));
    stbi_image_free(data);
  }
  return d;
}

}  // namespace

TEST(ScreenCaptureTest, WritesTheBackendsFrameAsPngAtTheSuperSize) {
  TestWorld tw;
  TempDir dir;
  auto& render = tw.world().GetSystem<RenderSystem>();
  // The raw pointer stays usable for reading the frame counter after ownership moves to the render
  // system, as long as this backend remains installed.
  auto* backend = new PictureBackend(TwoByTwo());
  render.SetBackend(std::unique_ptr<RenderBackend>(backend));
  tw.Frames(2);
  EXPECT_EQ(backend->frames, 2);

  for (int superSize : {1, 3}) {
    auto path = dir / ("shot-" + std::to_string(superSize) + ".png");
    CaptureResult r = ScreenCapture::CaptureScreenshot(path.string(), superSize);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.width, 2 * superSize);
    EXPECT_EQ(r.height, 2 * superSize);
    Decoded png = Load(path);
    ASSERT_EQ(png.width, 2 * superSize);
    ASSERT_EQ(png.height, 2 * superSize);
    const int s = superSize;
    // The probes sit on block edges, where blending would show. With s = 3 the image is 6x6: (5,
    // 0) is in the green block and (2, 5) is the last column of the blue one.
    EXPECT_EQ(png.At(0, 0), Color::Red());
    EXPECT_EQ(png.At(2 * s - 1, 0), Color::Green());
    EXPECT_EQ(png.At(s - 1, 2 * s - 1), Color::Blue());
    // Eight bits cannot hold 0.5 exactly (127/255 is 0.498, 128/255 is 0.502), hence the
    // tolerance.
    EXPECT_NEAR(png.At(2 * s - 1, 2 * s - 1).a, 0.5f, 0.01f);
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
  }

  // Below 1 counts as 1.
  CaptureResult zero = ScreenCapture::CaptureScreenshot((dir / "zero.png").string(), 0);
  ASSERT_TRUE(zero) << zero.error;
  EXPECT_EQ(zero.width, 2);
}

TEST(ScreenCaptureTest, HeadlessRunsSayThereIsNoPicture) {
  TestWorld tw;
  TempDir dir;
  auto path = dir / "shot.png";
  // No backend was set here, so the world's default one answers.
  CaptureResult r = ScreenCapture::CaptureScreenshot(path.string(), 2);
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("headless backend draws no picture"), std::string::npos) << r.error;
  EXPECT_TRUE(tw.log().Contains(LogLevel::Warning, "headless backend draws no picture"));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ScreenCaptureTest, BadTargetsAndSizesFailWithTheReason) {
  TestWorld tw;
  TempDir dir;
  tw.world().GetSystem<RenderSystem>().SetBackend(std::make_unique<PictureBackend>(TwoByTwo()));

  auto missing = dir / "no-such-folder" / "shot.png";
  CaptureResult r = ScreenCapture::CaptureScreenshot(missing.string());
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("cannot open"), std::string::npos) << r.error;
  EXPECT_FALSE(std::filesystem::exists(missing.string() + ".part"));

  // A 2x2 frame at this factor would be 200000 pixels a side.
  CaptureResult huge = ScreenCapture::CaptureScreenshot((dir / "huge.png").string(), 100000);
  EXPECT_FALSE(huge);
  EXPECT_NE(huge.error.find("larger than"), std::string::npos) << huge.error;
  EXPECT_FALSE(std::filesystem::exists(dir / "huge.png"));

  EXPECT_FALSE(ScreenCapture::CaptureScreenshot(""));

  tw.world().GetSystem<RenderSystem>().SetBackend(std::make_unique<PictureBackend>(PixelImage()));
  CaptureResult empty = ScreenCapture::CaptureScreenshot((dir / "empty.png").string());
  EXPECT_FALSE(empty);
  EXPECT_NE(empty.error.find("empty"), std::string::npos);
}

TEST(ScreenCaptureTest, ImageHelpers) {
  PixelImage img = TwoByTwo();
  EXPECT_EQ(img.GetPixel(5, 0), Color::Clear());
  img.SetPixel(-1, 0, Color::White());  // ignored
  // The rows swap: blue and white are now on top, red and green below.
  img.FlipVertically();
  EXPECT_EQ(img.GetPixel(0, 0), Color::Blue());
  EXPECT_EQ(img.GetPixel(1, 1), Color::Green());
  PixelImage big = img.Upscaled(2);
  EXPECT_EQ(big.width, 4);
  // At factor 2, target (1, 1) comes from source (0, 0) and (2, 3) from source (1, 1), each halved
  // and rounded down.
  EXPECT_EQ(big.GetPixel(1, 1), Color::Blue());
  EXPECT_EQ(big.GetPixel(2, 3), Color::Green());
  EXPECT_EQ(img.Upscaled(0).width, 2);
}
