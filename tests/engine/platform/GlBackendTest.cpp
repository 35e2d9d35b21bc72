// Pixels of small frames drawn by the OpenGL backend and read back.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Gui.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowFixture.h"

using namespace Engine;

namespace {

constexpr float kTolerance = 0.06f;

bool Near(Color a, Color b, float tolerance = kTolerance) {
  return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance;
}
float Brightness(Color c) { return (c.r + c.g + c.b) / 3; }
float DistanceTo(Color a, Color b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

::testing::AssertionResult ColorAt(const PixelImage& image, int x, int y, Color want) {
  Color got = TestSupport::WindowTest::At(image, x, y);
  if (Near(got, want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "at (" << x << ", " << y << ") got (" << got.r << ", " << got.g << ", "
                                       << got.b << "), wanted (" << want.r << ", " << want.g << ", " << want.b << ")";
}

Camera* MakeCamera(Color background, Vector3 position = {0, 0, -5}) {
  return TestSupport::WindowTest::MainCamera(background, position);
}

GameObject* MakeCube(const char* shader, Color color, Vector3 position, Vector3 scale = {1, 1, 1}) {
  GameObject* cube = CreatePrimitive(PrimitiveType::Cube);
  cube->transform()->SetPosition(position);
  cube->transform()->SetLocalScale(scale);
  auto material = Material::Create(shader);
  material->SetColor(color);
  cube->GetComponent<MeshRenderer>()->SetSharedMaterial(material);
  return cube;
}

RectTransform* MakeCanvas() {
  RectTransform* root = RectTransform::Create("Canvas");
  root->gameObject()->AddComponent<Canvas>();
  return root;
}

// A rect at the canvas's lower-left corner, in screen pixels.
RectTransform* Place(RectTransform* canvas, Rect r) {
  RectTransform* rt = RectTransform::Create("Widget", canvas);
  rt->SetAnchors({0, 0}, {0, 0});
  rt->SetPivot({0, 0});
  rt->SetSizeDelta(r.Size());
  rt->SetAnchoredPosition({r.x, r.y});
  return rt;
}

class ProbeWindow : public Component {
 public:
  void OnGUI() override {
    Gui::BeginWindow("Probe", {200, 20, 100, 80});  // from the top-left
    Gui::Label("hi");
    Gui::EndWindow();
  }
};

using GlFrame = TestSupport::WindowTest;

}  // namespace

TEST_F(GlFrame, AnUnlitCubeOnTheBackgroundWithAnInterfaceImageAndAGuiWindow) {
  MakeCamera(Color::Blue());
  MakeCube("Unlit/Color", Color::Red(), {0, 0, 0});
  RectTransform* canvas = MakeCanvas();
  Place(canvas, {0, 0, 60, 50})->gameObject()->AddComponent<Image>()->color = Color::Green();
  GameObject::Create("Gui")->AddComponent<ProbeWindow>();

  PixelImage frame = Frame();
  ASSERT_EQ(frame.width, kWidth);
  ASSERT_EQ(frame.height, kHeight);
  EXPECT_TRUE(ColorAt(frame, 160, 120, Color::Red()));   // the cube in the middle
  EXPECT_TRUE(ColorAt(frame, 310, 120, Color::Blue()));  // background at the right edge
  EXPECT_TRUE(ColorAt(frame, 30, 25, Color::Green()));   // the image at the lower left
  EXPECT_TRUE(ColorAt(frame, 70, 25, Color::Blue()));    // just right of it
  // The GUI window's body, 60 px below its top: ImGui's dark window colour over the blue.
  Color body = At(frame, 250, kHeight - 1 - 80);
  EXPECT_LT(body.b, 0.25f);
  EXPECT_LT(Brightness(body), 0.2f);
  EXPECT_TRUE(ColorAt(frame, 250, kHeight - 1 - 110, Color::Blue()));  // below the window
}

TEST_F(GlFrame, ALitCubeIsBrighterOnTheFaceTowardTheLight) {
  MakeCamera(Color::Black());
  GameObject* cube = MakeCube("Standard", Color::White(), {0, 0, 0}, {2, 2, 2});
  cube->transform()->SetRotation(Quaternion::Euler(0, 45, 0));  // two faces toward the camera
  GameObject* sun = GameObject::Create("Sun");
  sun->transform()->SetForward(Vector3{1, 0, 0.3f}.Normalized());  // shining from the left
  sun->AddComponent<Light>()->SetType(LightType::Directional);

  PixelImage frame = Frame();
  Color left = At(frame, 130, 120), right = At(frame, 190, 120);
  EXPECT_GT(Brightness(left), 0.6f);
  EXPECT_GT(Brightness(left), Brightness(right) + 0.3f);
  EXPECT_GT(Brightness(right), 0.05f);  // the ambient light keeps the far face from black
}

TEST_F(GlFrame, FogPullsTheFarCubeTowardItsColourMoreThanTheNearOne) {
  const Color fog(0.8f, 0.8f, 0.8f, 1);
  RenderSettings::SetFog(true);
  RenderSettings::SetFogMode(FogMode::Linear);
  RenderSettings::SetFogColor(fog);
  RenderSettings::SetFogStartDistance(0);
  RenderSettings::SetFogEndDistance(80);
  MakeCamera(Color::Black());
  MakeCube("Unlit/Color", Color::Red(), {-1.2f, 0, 0});              // 5 away
  MakeCube("Unlit/Color", Color::Red(), {20, 0, 45}, {10, 10, 10});  // about 54 away, as large on screen

  PixelImage frame = Frame();
  Color nearCube = At(frame, 110, 120);
  Color farCube = At(frame, 240, 120);
  ASSERT_GT(nearCube.r, 0.5f);
  ASSERT_GT(farCube.r, 0.5f);
  EXPECT_LT(DistanceTo(farCube, fog) + 0.2f, DistanceTo(nearCube, fog));
  EXPECT_GT(nearCube.g, 0.01f);  // even the near one is a little fogged
}

TEST_F(GlFrame, TextIsDrawnInItsColourInsideItsRectOnly) {
  if (!Font::Default()) GTEST_SKIP() << "DejaVu Sans is not installed";
  MakeCamera(Color::Blue());
  RectTransform* canvas = MakeCanvas();
  const Rect area(60, 80, 200, 80);
  auto* text = Place(canvas, area)->gameObject()->AddComponent<Text>();
  text->text = "HHHH";
  text->fontSize = 40;
  text->color = Color::Yellow();
  text->alignment = TextAnchor::MiddleCenter;

  PixelImage frame = Frame();
  int inside = 0, outside = 0, minX = kWidth, maxX = -1;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (!Near(At(frame, x, y), Color::Yellow(), 0.15f)) continue;
      if (area.Contains({static_cast<float>(x), static_cast<float>(y)})) {
        ++inside;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
      } else {
        ++outside;
      }
    }
  EXPECT_GT(inside, 400);
  EXPECT_EQ(outside, 0);
  // The ink spans about what the font measures, so layouts match the picture.
  const float measured = text->PreferredSize().x;
  EXPECT_NEAR(static_cast<float>(maxX - minX + 1), measured, measured * 0.15f);
}

TEST_F(GlFrame, EditedTexturesAndMeshesAreUploadedAgain) {
  MakeCamera(Color::Black());
  GameObject* cube = MakeCube("Unlit/Texture", Color::White(), {0, 0, 0});
  auto texture = std::make_shared<Texture2D>(4, 4, "Swatch");
  cube->GetComponent<MeshRenderer>()->sharedMaterial()->SetMainTexture(texture);
  EXPECT_TRUE(ColorAt(Frame(), 160, 120, Color::White()));

  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) texture->SetPixel(x, y, Color::Green());
  EXPECT_TRUE(ColorAt(Frame(), 160, 120, Color::Green()));

  // Vertex colours tint the picture: an edited copy of the mesh shows them.
  auto mesh = cube->GetComponent<MeshFilter>()->mesh();
  mesh->SetColors(std::vector<Color>(static_cast<std::size_t>(mesh->VertexCount()), Color(0.5f, 0.5f, 0.5f, 1)));
  EXPECT_TRUE(ColorAt(Frame(), 160, 120, Color(0, 0.5f, 0, 1)));
}

TEST_F(GlFrame, CamerasDrawByDepthIntoTheirViewports) {
  Camera* back = MakeCamera(Color::Red());
  Camera* front = MakeCamera(Color::Green());
  front->SetViewportRect({0.5f, 0, 0.5f, 1});
  // Enabled last but drawn first: the lower depth is the back.
  back->SetDepth(0);
  front->SetDepth(-1);
  PixelImage frame = Frame();
  EXPECT_TRUE(ColorAt(frame, 240, 120, Color::Red()));  // the deeper camera covered the other
  front->SetDepth(1);
  frame = Frame();
  EXPECT_TRUE(ColorAt(frame, 80, 120, Color::Red()));
  EXPECT_TRUE(ColorAt(frame, 240, 120, Color::Green()));
}

TEST_F(GlFrame, ScreenshotsWriteTheDrawnFrame) {
  MakeCamera(Color::Blue());
  Frame();
  TestSupport::TempDir dir;
  CaptureResult shot = ScreenCapture::CaptureScreenshot((dir / "shot.png").string(), 2);
  ASSERT_TRUE(shot.ok) << shot.error;
  EXPECT_EQ(shot.width, kWidth * 2);
  EXPECT_EQ(shot.height, kHeight * 2);
  EXPECT_GT(std::filesystem::file_size(dir / "shot.png"), 0u);
}

TEST_F(GlFrame, LinesSpritesAndParticlesDrawWhereTheyAre) {
  MakeCamera(Color::Black());
  // A red line across the upper part of the view, half a unit wide.
  auto* line = GameObject::Create("Line")->AddComponent<LineRenderer>();
  line->SetPositions({{-3, 1, 0}, {3, 1, 0}});
  line->SetStartWidth(0.5f);
  line->SetEndWidth(0.5f);
  line->SetStartColor(Color::Red());
  line->SetEndColor(Color::Red());
  // A green sprite to the lower left: a 100 x 100 pixel picture, one unit across.
  auto texture = std::make_shared<Texture2D>(100, 100, "Green");
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) texture->SetPixel(x, y, Color::Green());
  GameObject* spriteObject = GameObject::Create("Sprite");
  spriteObject->transform()->SetPosition({-1.5f, -1, 0});
  spriteObject->AddComponent<SpriteRenderer>()->SetSprite(Sprite::Create(texture, {0, 0, 100, 100}));
  // One still yellow particle to the lower right.
  GameObject* emitter = GameObject::Create("Sparks");
  emitter->transform()->SetPosition({1.5f, -1, 0});
  auto* sparks = emitter->AddComponent<ParticleSystem>();
  sparks->SetPlayOnAwake(false);
  sparks->SetEmissionEnabled(false);
  sparks->SetStartSpeed(0);
  sparks->SetStartSize(1);
  sparks->SetStartColor(Color::Yellow());
  sparks->Emit(1);

  PixelImage frame = Frame();
  // At 5 units a 60 degree view is 5.77 units tall: 41.6 pixels a unit.
  EXPECT_TRUE(ColorAt(frame, 160, 120 + 42, Color::Red()));
  EXPECT_TRUE(ColorAt(frame, 160, 120 + 42 + 20, Color::Black()));  // past the line's half width
  EXPECT_TRUE(ColorAt(frame, 160 - 62, 120 - 42, Color::Green()));
  EXPECT_TRUE(ColorAt(frame, 160 + 62, 120 - 42, Color::Yellow()));
  EXPECT_TRUE(ColorAt(frame, 160, 120 - 42, Color::Black()));
}

TEST_F(GlFrame, DebugLinesDrawBehindWhatStandsInFrontUnlessTheyIgnoreDepth) {
  MakeCamera(Color::Black());
  MakeCube("Unlit/Color", Color::Red(), {1.5f, 0, 0});
  RenderSystem::Globals().debugLines = true;
  auto draw = [] {
    // Both behind the cube; the upper one is drawn over everything.
    Debug::DrawLine({-3, 0, 1}, {3, 0, 1}, Color::Blue());
    Debug::DrawLine({-3, 0.3f, 1}, {3, 0.3f, 1}, Color::Green(), 0, false);
  };
  // Lines two pixels wide: one of the rows about each line's centre shows it.
  auto lineAt = [](const PixelImage& frame, int x, int y, Color want) {
    for (int row = y - 2; row <= y + 1; ++row)
      if (Near(TestSupport::WindowTest::At(frame, x, row), want)) return true;
    return false;
  };
  draw();
  PixelImage frame = Frame();
  // At 6 units a 60 degree view is 6.93 units tall: 34.6 pixels a unit; the cube is 1.5 units right.
  EXPECT_TRUE(lineAt(frame, 160 - 60, 120, Color::Blue()));
  EXPECT_FALSE(lineAt(frame, 160 + 62, 120, Color::Blue()));
  EXPECT_TRUE(ColorAt(frame, 160 + 62, 120, Color::Red()));
  EXPECT_TRUE(lineAt(frame, 160 - 60, 120 + 10, Color::Green()));
  EXPECT_TRUE(lineAt(frame, 160 + 62, 120 + 10, Color::Green()));
  EXPECT_TRUE(ColorAt(frame, 160 - 60, 120 + 30, Color::Black()));
  // Without a duration they are gone the frame after.
  frame = Frame();
  EXPECT_FALSE(lineAt(frame, 160 - 60, 120, Color::Blue()));
}

TEST_F(GlFrame, AMaterialsProgressCutsALineAtThatShareOfItsLength) {
  MakeCamera(Color::Black());
  Shader::Defaults defaults;
  defaults.colors["_Color"] = Color::White();
  defaults.floats["_Progress"] = 0;
  auto material = std::make_shared<Material>(Shader::Register("Test/Progress", RenderQueue::Geometry, defaults));
  material->SetFloat("_Progress", 0.25f);
  auto* line = GameObject::Create("Line")->AddComponent<LineRenderer>();
  line->SetPositions({{-3, 0, 0}, {3, 0, 0}});
  line->SetStartWidth(0.5f);
  line->SetEndWidth(0.5f);
  line->SetSharedMaterial(material);
  // The interface, drawn after the world with the same program, is never cut.
  RectTransform* canvas = MakeCanvas();
  Place(canvas, {0, 0, 320, 30})->gameObject()->AddComponent<Image>()->color = Color::Green();
  PixelImage frame = Frame();
  // The line starts at the left edge; a quarter of its 6 units ends 1.5 units in, 62 pixels left of the centre.
  EXPECT_TRUE(ColorAt(frame, 160 - 100, 120, Color::White()));
  EXPECT_TRUE(ColorAt(frame, 160 - 40, 120, Color::Black()));
  EXPECT_TRUE(ColorAt(frame, 160 + 60, 120, Color::Black()));
  EXPECT_TRUE(ColorAt(frame, 300, 15, Color::Green()));
  material->SetFloat("_Progress", 1);
  frame = Frame();
  EXPECT_TRUE(ColorAt(frame, 160 + 60, 120, Color::White()));
}

TEST_F(GlFrame, FilledImagesAndCanvasGroupsShapeTheInterface) {
  MakeCamera(Color::Blue());
  RectTransform* canvas = MakeCanvas();
  auto* bar = Place(canvas, {0, 0, 100, 40})->gameObject()->AddComponent<Image>();
  bar->color = Color::White();
  bar->type = Image::Type::Filled;
  bar->fillMethod = Image::FillMethod::Horizontal;
  bar->SetFillAmount(0.5f);
  auto* dial = Place(canvas, {200, 100, 100, 100})->gameObject()->AddComponent<Image>();
  dial->color = Color::White();
  dial->type = Image::Type::Filled;
  dial->fillMethod = Image::FillMethod::Radial360;
  dial->fillOrigin = 2;  // from the top, clockwise: a quarter covers the upper right
  dial->SetFillAmount(0.25f);
  RectTransform* faded = Place(canvas, {0, 150, 60, 60});
  faded->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Place(faded, {0, 0, 60, 60})->gameObject()->AddComponent<Image>()->color = Color::Red();

  PixelImage frame = Frame();
  EXPECT_TRUE(ColorAt(frame, 25, 20, Color::White()));
  EXPECT_TRUE(ColorAt(frame, 75, 20, Color::Blue()));
  EXPECT_TRUE(ColorAt(frame, 275, 175, Color::White()));
  EXPECT_TRUE(ColorAt(frame, 225, 175, Color::Blue()));
  EXPECT_TRUE(ColorAt(frame, 275, 125, Color::Blue()));
  EXPECT_TRUE(ColorAt(frame, 30, 180, Color(0.5f, 0, 0.5f, 1)));  // half red over the blue
}

TEST_F(GlFrame, AContentShaderWithoutAProgramDrawsAsStandardWarnedOnce) {
  LogCapture log(LogLevel::Warning);
  Shader::Register("Content/Glass", RenderQueue::Geometry, {});
  MakeCamera(Color::Black());
  GameObject* a = MakeCube("Content/Glass", Color::White(), {-1, 0, 0});
  GameObject* b = MakeCube("Content/Glass", Color::White(), {1, 0, 0});
  a->GetComponent<MeshRenderer>()->sharedMaterial()->SetColor(Color::White());
  b->GetComponent<MeshRenderer>()->sharedMaterial()->SetColor(Color::White());
  GameObject* sun = GameObject::Create("Sun");
  sun->transform()->SetForward({0, 0, 1});  // straight at the faces the camera sees
  sun->AddComponent<Light>()->SetType(LightType::Directional);

  PixelImage frame = Frame();
  Frame();
  EXPECT_GT(Brightness(At(frame, 160 - 42, 120)), 0.9f);  // lit like "Standard"
  EXPECT_GT(Brightness(At(frame, 160 + 42, 120)), 0.9f);
  int warnings = 0;
  for (const LogEntry& e : log.Entries()) warnings += e.text.find("Content/Glass") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

TEST_F(GlFrame, PointAndSpotLightsLightWhatTheyReach) {
  MakeCamera(Color::Black());
  MakeCube("Standard", Color::White(), {0, 0, 0}, {6, 4, 0.2f});  // a wall facing the camera
  GameObject* bulb = GameObject::Create("Bulb");
  bulb->transform()->SetPosition({-2, 0, -1});
  auto* point = bulb->AddComponent<Light>();
  point->SetType(LightType::Point);
  point->SetRange(3);
  point->SetIntensity(2);
  GameObject* torch = GameObject::Create("Torch");
  torch->transform()->SetPosition({2, 0, -2});
  torch->transform()->SetForward({0, 0, 1});
  auto* spot = torch->AddComponent<Light>();
  spot->SetType(LightType::Spot);
  spot->SetRange(10);
  spot->SetSpotAngle(30);
  spot->SetIntensity(2);

  PixelImage frame = Frame();
  const float ambient = Brightness(At(frame, 160, 120 + 70));         // reached by neither
  EXPECT_GT(Brightness(At(frame, 77, 120)), ambient + 0.4f);          // before the bulb
  EXPECT_GT(Brightness(At(frame, 243, 120)), ambient + 0.4f);         // in the torch's cone
  EXPECT_NEAR(Brightness(At(frame, 243, 120 + 62)), ambient, 0.05f);  // 1.5 up: outside the cone
}

TEST_F(GlFrame, TheProceduralSkyIsBlueAboveGroundColouredBelowAndBehindWhatStands) {
  Camera* camera = MakeCamera(Color::Black());
  camera->SetClearFlags(CameraClearFlags::Skybox);
  MakeCube("Unlit/Color", Color::Red(), {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  camera->transform()->SetRotation(Quaternion::Euler(-5, 0, 0));  // a little up: the cube low in the middle
  PixelImage level = Frame();
  EXPECT_TRUE(ColorAt(level, 160, 102, Color::Red()));
  camera->transform()->SetRotation(Quaternion::Euler(-70, 0, 0));
  Color up = At(Frame(), 160, 120);
  camera->transform()->SetRotation(Quaternion::Euler(70, 0, 0));
  Color down = At(Frame(), 160, 120);
  EXPECT_GT(up.b, up.r + 0.1f);
  EXPECT_GE(down.r, down.b);
  EXPECT_LT(Brightness(down), Brightness(up));
}
