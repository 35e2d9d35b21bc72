// Pictures of the scripted runs at fixed moments, as `vantage --fixed-frame` draws them: what the
// camera frames is found by projecting the bounds of the hero, the range's dummy and the car with
// the game's camera, whatever their colours. VANTAGE_SHOTS_DIR, when set, keeps the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "content/scenes/Scenes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "game/characters/player/PlayerInteractionsManager.h"
#include "game/vehicles/DrivableCar.h"
#include "tests/support/InputScripts.h"
#include "tests/support/WindowFixture.h"

using namespace Engine;
using TestSupport::WindowTest;

namespace {

// A box on the screen, in pixels from the bottom-left.
struct ScreenBox {
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  bool Overlaps(const ScreenBox& o) const { return minX < o.maxX && o.minX < maxX && minY < o.maxY && o.minY < maxY; }
  bool Contains(Vector2 p) const { return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY; }
  Vector2 Centre() const { return {(minX + maxX) / 2, (minY + maxY) / 2}; }
};

// The world bounds of every renderer that draws under the object.
std::optional<Bounds> DrawnBounds(const GameObject& object) {
  std::optional<Bounds> all;
  for (Renderer* r : object.GetComponentsInChildren<Renderer>()) {
    // A line (the rope) is drawn only while it is shot; its bounds say nothing of the body.
    if (!r->IsActiveAndEnabled() || dynamic_cast<LineRenderer*>(r)) continue;
    if (all)
      all->Encapsulate(r->bounds());
    else
      all = r->bounds();
  }
  return all;
}

// The screen box of world bounds; none when a corner lies behind the camera.
std::optional<ScreenBox> Project(const Camera& camera, const Bounds& b) {
  ScreenBox box;
  for (int i = 0; i < 8; ++i) {
    const Vector3 corner{i & 1 ? b.Max().x : b.Min().x, i & 2 ? b.Max().y : b.Min().y, i & 4 ? b.Max().z : b.Min().z};
    const Vector3 s = camera.WorldToScreenPoint(corner);
    if (s.z <= 0) return std::nullopt;
    box.minX = std::min(box.minX, s.x), box.maxX = std::max(box.maxX, s.x);
    box.minY = std::min(box.minY, s.y), box.maxY = std::max(box.maxY, s.y);
  }
  return box;
}

// The share of the frame that its most common colour covers.
float CommonestColourShare(const PixelImage& image) {
  std::map<std::uint32_t, int> counts;
  int most = 0;
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    const std::uint32_t c = image.rgba[i] | image.rgba[i + 1] << 8 | image.rgba[i + 2] << 16;
    most = std::max(most, ++counts[c]);
  }
  return static_cast<float>(most) / static_cast<float>(std::max(image.width * image.height, 1));
}

// The solid colliders the camera stands in.
std::string SolidsAt(Vector3 p) {
  std::string inside;
  for (Collider* c : Physics::OverlapSphere(p, 0.02f))
    if (c && !c->IsTrigger()) inside += " " + c->gameObject()->Name();
  return inside;
}

// Pixels inside a screen box (bottom-left origin) of the Gang dummy's red, lit or in shade.
std::size_t DummyPixels(const PixelImage& image, const ScreenBox& box) {
  std::size_t n = 0;
  const int x0 = std::max(0, static_cast<int>(box.minX)), x1 = std::min(image.width, static_cast<int>(box.maxX) + 1);
  const int y0 = std::max(0, static_cast<int>(box.minY)), y1 = std::min(image.height, static_cast<int>(box.maxY) + 1);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Color c = image.GetPixel(x, image.height - 1 - y);
      if (c.r > 0.15f && c.r > 2.2f * c.g && c.r > 2.2f * c.b) ++n;
    }
  return n;
}

void Keep(const PixelImage& image, const std::string& name) {
  const char* dir = std::getenv("VANTAGE_SHOTS_DIR");
  if (!dir) return;
  std::string error;
  ScreenCapture::WritePng(image, std::string(dir) + "/" + name + ".png", error);
}

// What every shot shows: a picture that is not one slab of colour (a camera inside a wall fills the
// frame with one face; a grey-box street is a few flat colours), from a camera that stands in no
// collider. No colour may cover a fifth of the frame.
void ExpectAFairView(const PixelImage& image, const std::string& name) {
  Keep(image, name);
  const float share = CommonestColourShare(image);
  ::testing::Test::RecordProperty(name + " commonest colour", std::to_string(share));
  EXPECT_LT(share, 0.2f) << name;
  const Camera* camera = Camera::Main();
  ASSERT_TRUE(camera) << name;
  EXPECT_EQ(SolidsAt(camera->transform()->Position()), "") << name << ": the camera stands inside a collider";
}

// The followed object's box, its middle in the middle third of the frame across and inside it.
std::optional<ScreenBox> ExpectInTheMiddleThird(const GameObject& object, const PixelImage& image,
                                                const std::string& name) {
  const Camera* camera = Camera::Main();
  if (!camera) return std::nullopt;
  const std::optional<Bounds> bounds = DrawnBounds(object);
  EXPECT_TRUE(bounds) << name << ": " << object.Name() << " draws nothing";
  if (!bounds) return std::nullopt;
  const std::optional<ScreenBox> box = Project(*camera, *bounds);
  EXPECT_TRUE(box) << name << ": " << object.Name() << " is behind the camera";
  if (!box) return std::nullopt;
  const Vector2 c = box->Centre();
  const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
  EXPECT_GT(c.x, w / 3) << name;
  EXPECT_LT(c.x, 2 * w / 3) << name;
  EXPECT_GT(c.y, 0) << name;
  EXPECT_LT(c.y, h) << name;
  return box;
}

// The least step by which green and blue stand over red in the "Water" shader's shallow and deep
// colours, in 8-bit levels: lit and blended over the bed, water keeps at least half of it.
float WaterMargin() {
  const std::shared_ptr<Shader> water = Shader::Find("Water");
  if (!water) return 255;
  float margin = 1;
  for (const char* name : {"_Color", "_DeepColor"}) {
    const auto it = water->PropertyDefaults().colors.find(name);
    if (it == water->PropertyDefaults().colors.end()) return 255;
    const Color c = it->second;
    margin = std::min({margin, c.g - c.r, c.b - c.r});
  }
  return margin * 255 / 2;
}

// Where the swimmer meets the water: strips half his width to the left and right of his box, a
// sixteenth of its height above and below the pond's surface under him. Most of their pixels are
// water, green and blue clearly over red; the street, the walls, the rim and the hero are grey or
// white.
void ExpectWaterBeside(const GameObject& swimmer, const ScreenBox& hero, const PixelImage& image,
                       const std::string& name) {
  const float margin = WaterMargin();
  ASSERT_LT(margin, 255) << "the Water shader has no shallow and deep colours";
  const GameObject* pond = GameObject::Find("Pond");
  ASSERT_TRUE(pond);
  const Vector3 at = swimmer.transform()->Position();
  const Vector3 line = Camera::Main()->WorldToScreenPoint({at.x, pond->transform()->Position().y, at.z});
  ASSERT_GT(line.z, 0) << name << ": the water under the hero is behind the camera";
  const float strip = (hero.maxX - hero.minX) / 2, band = (hero.maxY - hero.minY) / 16;
  const int bottom = std::max(0, static_cast<int>(line.y - band));
  const int top = std::min(image.height, static_cast<int>(line.y + band));
  int water = 0, all = 0;
  for (const auto& [from, to] : {std::pair{hero.minX - strip, hero.minX}, std::pair{hero.maxX, hero.maxX + strip}})
    for (int x = std::max(0, static_cast<int>(from)); x < std::min(image.width, static_cast<int>(to)); ++x)
      for (int y = bottom; y < top; ++y) {
        // The image's rows run from the top; the screen's from the bottom.
        const std::size_t i = (static_cast<std::size_t>(image.height - 1 - y) * image.width + x) * 4;
        const float r = image.rgba[i], g = image.rgba[i + 1], b = image.rgba[i + 2];
        ++all;
        water += g - r > margin && b - r > margin;
      }
  ASSERT_GT(all, 0) << name << ": no pixels beside the hero";
  const float share = static_cast<float>(water) / static_cast<float>(all);
  ::testing::Test::RecordProperty(name + " water beside the hero", std::to_string(share));
  EXPECT_GT(share, 0.5f) << name << ": " << water << " of " << all
                         << " pixels beside the hero are water-coloured (green and blue over red by " << margin << ")";
}

// A script of content/data/input, without the lines that hold `leaveOut` when one is given.
HeadlessOptions ScriptRun(const char* script, double seconds, std::string& error, const std::string& leaveOut = {}) {
  HeadlessOptions run;
  run.seconds = seconds;
  run.seed = 7;
  run.startScene = Content::kSplashScene;
  run.inMemoryStore = true;
  std::istringstream file(TestSupport::InputScriptText(script));
  std::string text, line;
  while (std::getline(file, line))
    if (leaveOut.empty() || line.find(leaveOut) == std::string::npos) text += line + "\n";
  if (auto parsed = InputScript::Parse(text, error)) run.input = std::make_shared<InputScript>(std::move(*parsed));
  return run;
}

const auto kInstall = [](World& w) { Content::Install(w); };

// The hero, or while it lies knocked down the ragdoll that stands in for it.
GameObject& Hero() {
  GameObject* hero = GameObject::Find("Hero");
  if (!hero) hero = GameObject::Find("HeroRagdoll");
  if (!hero) throw std::runtime_error("no hero in the scene");
  return *hero;
}

}  // namespace

// The demo walk's end: the hero, knocked into the pond by the drop from the ledge, swims there, seen
// from over the water. The health advert the script asks for while the hero lies there covers the
// screen for the whole swim, so this run leaves it out.
TEST(GameShots, TheDemoWalkFramesTheHeroSwimmingInThePond) {
  std::string error;
  if (!WindowTest::Window(error)) GTEST_SKIP() << "no window on this machine: " << error;
  HeadlessOptions run = ScriptRun("demo", 23, error, "key press H");
  ASSERT_TRUE(run.input) << error;
  LogCapture quiet(LogLevel::Warning);
  int looked = 0;
  const std::vector<WindowTest::Moment> moments = {{23, [&](World&, const PixelImage& image) {
                                                      ++looked;
                                                      ExpectAFairView(image, "pond");
                                                      const std::optional<ScreenBox> hero =
                                                          ExpectInTheMiddleThird(Hero(), image, "pond");
                                                      ASSERT_TRUE(hero);
                                                      ExpectWaterBeside(Hero(), *hero, image, "pond");
                                                    }}};
  ASSERT_TRUE(WindowTest::PlayScript(run, kInstall, moments, error)) << error;
  EXPECT_EQ(looked, 1);
}

// The spawn once the menu's advert has closed: the hero from behind, the street ahead. Then, aiming
// the pistol at the range's Gang dummy, the hero stands aside of it on the screen.
TEST(GameShots, TheSpawnShowsTheHeroFromBehindAndAimingLooksOverTheShoulderAtTheDummy) {
  std::string error;
  if (!WindowTest::Window(error)) GTEST_SKIP() << "no window on this machine: " << error;
  HeadlessOptions run = ScriptRun("shoot", 15.1, error);
  ASSERT_TRUE(run.input) << error;
  LogCapture quiet(LogLevel::Warning);
  int looked = 0;
  std::optional<ScreenBox> target;
  std::size_t dummyShown = 0;
  const std::vector<WindowTest::Moment> moments = {
      {8.5,
       [&](World&, const PixelImage& image) {
         ++looked;
         ExpectAFairView(image, "spawn");
         ExpectInTheMiddleThird(Hero(), image, "spawn");
         // From behind: the camera looks the way the hero faces.
         const Camera* camera = Camera::Main();
         ASSERT_TRUE(camera);
         EXPECT_GT(Vector3::Dot(camera->transform()->Forward(), Hero().transform()->Forward()), 0.8f);
       }},
      {15,
       [&](World&, const PixelImage& image) {
         ++looked;
         ExpectAFairView(image, "aim");
         const std::optional<ScreenBox> hero = ExpectInTheMiddleThird(Hero(), image, "aim");
         GameObject* dummy = GameObject::Find("GangDummy");
         ASSERT_TRUE(dummy);
         const std::optional<Bounds> bounds = DrawnBounds(*dummy);
         ASSERT_TRUE(bounds);
         target = Project(*Camera::Main(), *bounds);
         ASSERT_TRUE(target) << "the dummy is behind the camera";
         const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
         EXPECT_TRUE(target->Overlaps({0, 0, w, h})) << "the dummy is out of the frame";
         if (hero) {
           EXPECT_LT(hero->Centre().x, target->Centre().x) << "the hero stands left of the dummy";
         }
         dummyShown = DummyPixels(image, *target);
         // The next frame is drawn without the hero, to see how much of the dummy he hid.
         for (Renderer* r : Hero().GetComponentsInChildren<Renderer>()) r->SetEnabled(false);
       }},
      {15.05, [&](World&, const PixelImage& image) {
         ++looked;
         ASSERT_TRUE(target);
         const std::size_t whole = DummyPixels(image, *target);
         ASSERT_GT(whole, 2000u) << "the dummy is hardly in view";
         EXPECT_GT(static_cast<float>(dummyShown), 0.8f * static_cast<float>(whole))
             << "the hero hides the dummy: " << dummyShown << " of its " << whole << " pixels show";
       }}};
  ASSERT_TRUE(WindowTest::PlayScript(run, kInstall, moments, error)) << error;
  EXPECT_EQ(looked, 3);
}

// The drive up the straight sees the road ahead of the car; the car with a wall at its door is
// framed from outside the wall.
TEST(GameShots, TheDriveSeesTheRoadAheadAndTheWalledCarFromOutsideItsWall) {
  std::string error;
  if (!WindowTest::Window(error)) GTEST_SKIP() << "no window on this machine: " << error;
  HeadlessOptions run = ScriptRun("drive", 37, error);
  ASSERT_TRUE(run.input) << error;
  LogCapture quiet(LogLevel::Warning);
  int looked = 0;
  const auto driven = []() -> GameObject* {
    const auto* hub = Game::Character::PlayerInteractionsManager::Instance();
    const auto* car = hub && hub->inVehicle ? hub->LastDrivableVehicle.Get() : nullptr;
    return car ? car->gameObject() : nullptr;
  };
  const std::vector<WindowTest::Moment> moments = {
      {25,
       [&](World&, const PixelImage& image) {
         ++looked;
         ExpectAFairView(image, "drive");
         GameObject* car = driven();
         ASSERT_TRUE(car) << "the hero is not driving";
         const std::optional<ScreenBox> body = ExpectInTheMiddleThird(*car, image, "drive");
         ASSERT_TRUE(body);
         // The road ten metres ahead of the car's nose.
         const Transform* t = car->transform();
         Vector3 ahead = t->Forward();
         ahead.y = 0;
         const Vector3 road = t->Position() + ahead.Normalized() * 12.0f;
         const Vector3 s = Camera::Main()->WorldToScreenPoint({road.x, t->Position().y, road.z});
         const Vector2 p{s.x, s.y};
         const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
         EXPECT_GT(s.z, 0);
         EXPECT_TRUE(ScreenBox({0, 0, w, h}).Contains(p)) << "the road ahead is out of the frame";
         EXPECT_FALSE(body->Contains(p)) << "the car hides the road ahead";
       }},
      {37,
       [&](World&, const PixelImage& image) {
         ++looked;
         ExpectAFairView(image, "walled car");
         GameObject* car = driven();
         ASSERT_TRUE(car) << "the hero is not in the walled car";
         EXPECT_EQ(car->Name(), "ParkedCar3");
         ExpectInTheMiddleThird(*car, image, "walled car");
       }},
  };
  ASSERT_TRUE(WindowTest::PlayScript(run, kInstall, moments, error)) << error;
  EXPECT_EQ(looked, 2);
}
