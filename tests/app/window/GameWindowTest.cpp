// The game in a window with fixed frames: the same end state as headless, and a real picture.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "content/scenes/Scenes.h"
#include "engine/core/Log.h"
#include "engine/platform/DesktopRunner.h"
#include "engine/platform/SdlInput.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowFixture.h"

using namespace Engine;

// The command line's run of the same is app/WindowRun.cmake.
TEST(GameInAWindow, TheDemoEndsAsHeadlessAndLeavesAPicture) {
  std::string error;
  // A machine that cannot open a window skips, and the reason put in error goes into the skip
  // message.
  if (!TestSupport::WindowTest::Window(error)) GTEST_SKIP() << "no window on this machine: " << error;
  // Checked first, since building a std::string from a null pointer is undefined behaviour.
  const char* source = std::getenv("VANTAGE_SOURCE_DIR");
  ASSERT_TRUE(source);
  auto script = InputScript::Load(std::string(source) + "/content/data/input/demo.txt", error);
  ASSERT_TRUE(script) << error;

  LogCapture quiet(LogLevel::Warning);
  TestSupport::TempDir dir;
  HeadlessOptions run;
  run.seconds = 10;
  run.startScene = Content::kSplashScene;
  run.inMemoryStore = true;
  const auto install = [](World& w) { Content::Install(w); };

  DesktopOptions windowed;
  windowed.run = run;
  // Each run gets its own copy of the loaded script, so nothing one run changes in it can reach
  // the other.
  windowed.run.input = std::make_shared<InputScript>(*script);
  windowed.run.screenshot = (dir / "game.png").string();
  windowed.fixedFrame = true;
  auto shown = DesktopRunner::Run(windowed, install, error);
  ASSERT_TRUE(shown) << error;

  run.input = std::make_shared<InputScript>(*script);
  RunSummary headless = HeadlessRunner::Run(run, install);
  EXPECT_EQ(shown->backend, "opengl");
  EXPECT_EQ(headless.backend, "headless");
  EXPECT_EQ(shown->activeScene, "Game");
  EXPECT_EQ(shown->frames, headless.frames);
  EXPECT_EQ(shown->stateHash, headless.stateHash);

  ASSERT_TRUE(shown->screenshot && shown->screenshot->ok) << (shown->screenshot ? shown->screenshot->error : "none");
  int w = 0, h = 0, channels = 0;
  // The last argument forces four bytes a pixel, whatever the file holds. The buffer stays ours
  // until stbi_image_free.
  unsigned char* pixels = stbi_load(windowed.run.screenshot.c_str(), &w, &h, &channels, 4);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  std::set<std::uint32_t> colours;
  for (int i = 0; i < w * h; ++i) {
    std::uint32_t c;
    // Packs the four bytes into one integer as a set key; memcpy avoids a misaligned read. A blank
    // frame would leave one colour in the set, far from the 200 asked for below.
    std::memcpy(&c, pixels + static_cast<std::ptrdiff_t>(i) * 4, 4);
    colours.insert(c);
  }
  // The Jump button (110 px, its centre 120 px in from the right and 140 px up) shows its face:
  // a white rim and a white arrow up its middle on a dark disc, whatever the street behind it.
  const auto brightness = [&](int x, int y) {
    // Rows run from the top, w pixels each: (1160, 580) in a 1280 px wide picture starts at byte
    // (580 * 1280 + 1160) * 4 = 2974240.
    const unsigned char* p = pixels + (static_cast<std::ptrdiff_t>(y) * w + x) * 4;
    return (p[0] + p[1] + p[2]) / 3;
  };
  const int jumpX = w - 120, jumpY = h - 140;
  // The button's radius is 55 px, so 50 px left of the centre is 5 px inside its edge, on the rim,
  // and 38 px is 17 px inside, on the disc.
  const int rim = brightness(jumpX - 50, jumpY), disc = brightness(jumpX - 38, jumpY);
  const int arrow = brightness(jumpX, jumpY);
  // The lambda reads this buffer, so every sample is taken before it is freed.
  stbi_image_free(pixels);
  EXPECT_GT(colours.size(), 200u);
  EXPECT_GT(rim, 200);
  EXPECT_GT(arrow, 200);
  EXPECT_LT(disc, rim - 40);
}

namespace {

class GameByMouseAndKeys : public TestSupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // A skip in the base SetUp returns only from that function, so this one must stop too before
    // it dereferences window.
    if (IsSkipped()) return;
    Content::Install(World());
    // Drops what is already queued, so the tests start with only the events they push.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    sdl = std::make_shared<SdlInput>(*window);
    World().GetSystem<InputSystem>().SetSource(sdl);
    World().GetSystem<InputSystem>().SetSimulateTouchWithMouse(true);
  }
  void Frames(int n) {
    // Steps of a fixed sixtieth: Frames(60) is one second of game time.
    for (int i = 0; i < n; ++i) World().Step(1.0f / 60.0f);
  }
  static void Push(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    // SDL copies the event into its queue, so a local one will do.
    SDL_PushEvent(&e);
  }
  static void Key(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }
  std::shared_ptr<SdlInput> sdl;
};

}  // namespace

TEST_F(GameByMouseAndKeys, TheMouseClicksPlayAndWWalksTheHero) {
  LogCapture log(LogLevel::Info);
  SceneManager::LoadScene("Menu");
  Frames(5);
  Push(SDL_MOUSEBUTTONDOWN, kWidth / 2, kHeight / 2);
  // Press and release land in separate frames, as in a real click.
  Frames(1);
  Push(SDL_MOUSEBUTTONUP, kWidth / 2, kHeight / 2);
  Frames(3);
  ASSERT_EQ(World().ActiveScene()->Name(), "Game");
  // Exactly one entry: a click handled twice would fail here.
  EXPECT_EQ(std::count_if(log.Entries().begin(), log.Entries().end(),
                          [](const LogEntry& e) { return e.text.find("Menu: Play pressed") != std::string::npos; }),
            1);

  GameObject* hero = GameObject::Find("Hero");
  ASSERT_TRUE(hero);
  const Vector3 start = hero->transform()->Position();
  Key(SDL_KEYDOWN, SDLK_w);
  Frames(60);
  Key(SDL_KEYUP, SDLK_w);
  Frames(1);
  EXPECT_GT((hero->transform()->Position() - start).Magnitude(), 1.0f);
}
