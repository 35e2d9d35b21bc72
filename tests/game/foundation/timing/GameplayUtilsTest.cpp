/*
 * Checks pausing, which works through the global time scale, and screenshots, which end as a PNG
 * in the data folder plus a log line. Each test builds a TestWorld before touching Time, Screen or
 * the log. The screenshot tests also pin the clock, resolution and output folder, so the full file
 * name can be predicted and looked up on disk.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/device/WallClock.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/storage/DataFolder.h"
#include "game/foundation/timing/GameplayUtils.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;

TEST(Pause, PausingTwiceKeepsTheScaleFromBeforeTheFirstPause) {
  TestWorld tw;
  Time::SetTimeScale(0.5f);
  EXPECT_FALSE(GameplayUtils::OnPause());
  GameplayUtils::PauseGame();
  EXPECT_TRUE(GameplayUtils::OnPause());
  // The scale is already 0 here. If this call saved it again, the 0.5 would be lost and resuming
  // would leave the game stopped.
  GameplayUtils::PauseGame();
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  GameplayUtils::ResumeGame();
  EXPECT_EQ(Time::TimeScale(), 0.5f);
  EXPECT_FALSE(GameplayUtils::OnPause());
}

TEST(Pause, ResumingWithoutAPauseSetsTheScaleToOne) {
  TestWorld tw;
  Time::SetTimeScale(0.25f);
  GameplayUtils::ResumeGame();
  EXPECT_EQ(Time::TimeScale(), 1.0f);
}

TEST(Pause, OnPauseOnlyAtExactlyZero) {
  TestWorld tw;
  Time::SetTimeScale(0.0001f);
  EXPECT_FALSE(GameplayUtils::OnPause());
  Time::SetTimeScale(0);
  EXPECT_TRUE(GameplayUtils::OnPause());
}

TEST(Pause, APausedGameStopsGameTimeButNotRealTime) {
  TestWorld tw;
  tw.Frames(10);
  double gameTime = Time::GameTimeAsDouble();
  float realTime = Time::RealtimeSinceStartup();
  GameplayUtils::PauseGame();
  tw.Frames(60);
  // Exact equality is intended: at scale 0 the 60 frames must add nothing at all.
  EXPECT_EQ(Time::GameTimeAsDouble(), gameTime);
  EXPECT_GT(Time::RealtimeSinceStartup(), realTime + 0.9f);
}

namespace {

// Hands back a picture of the screen's size as the frame it drew.
class PictureBackend : public RenderBackend {
 public:
  std::string_view Name() const override { return "picture"; }
  bool ReadFrame(PixelImage& out, std::string&) override {
    // The size is read on every call, so the picture follows the resolution in force at the moment
    // of capture.
    out = PixelImage(Screen::Width(), Screen::Height(), Color::Red());
    return true;
  }
};

// 2024-03-05 15:04:09 local time: an afternoon, so the 12-hour clock shows.
WallClock::TimePoint LocalAfternoon() {
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean March 2024.
  t.tm_year = 124;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 15;
  t.tm_min = 4;
  t.tm_sec = 9;
  // A negative value lets mktime work out daylight saving, keeping the local hour at 15 in any
  // time zone.
  t.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

class Screenshot : public ::testing::Test {
 protected:
  Screenshot() : clock_(LocalAfternoon()) {
    DataFolder::SetPath(dir_.Path());
    Screen::SetResolution(40, 24, false);
  }
  // This body runs before the members are destroyed, so the global path is reset while dir_ still
  // exists.
  ~Screenshot() override { DataFolder::SetPath({}); }
  std::filesystem::path Expected(const char* size) const {
    // The hour is on the 12-hour clock without an AM/PM mark: 15:04:09 becomes 030409.
    return DataFolder::Path() / (std::string("screen-") + size + "-240305-030409.png");
  }
  void UsePictures() { tw_.world().GetSystem<RenderSystem>().SetBackend(std::make_unique<PictureBackend>()); }

  TestWorld tw_;
  TestSupport::TempDir dir_;
  ScopedWallClock clock_;
};

}  // namespace

TEST_F(Screenshot, NamesTheFileAfterTheCapturedSizeAndTheLocalTime) {
  struct Case {
    int superSize;
    const char* size;
  };
  // Factors below 1 act like 1, while 2 doubles 40x24 to 80x48.
  const Case cases[] = {{0, "40x24"}, {1, "40x24"}, {2, "80x48"}, {-3, "40x24"}};
  UsePictures();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.superSize);
    // Three cases share one file name, so a file or log line left by an earlier case would let a
    // later one pass wrongly.
    std::filesystem::remove(Expected(c.size));
    tw_.log().Clear();
    if (c.superSize == 1) {
      // Factor 1 goes through the default argument.
      GameplayUtils::PerformScreenshot();
    } else {
      GameplayUtils::PerformScreenshot(c.superSize);
    }
    EXPECT_TRUE(std::filesystem::exists(Expected(c.size)));
    EXPECT_TRUE(tw_.log().Contains(LogLevel::Info, "Screenshot saved to location: " + Expected(c.size).string()));
  }
}

TEST_F(Screenshot, ACaptureThatSavesNothingIsNotReportedAsSaved) {
  // The headless backend draws no picture.
  GameplayUtils::PerformScreenshot(2);
  EXPECT_FALSE(std::filesystem::exists(Expected("80x48")));
  EXPECT_FALSE(tw_.log().Contains("Screenshot saved"));
  // The warning must name the path that could not be written.
  EXPECT_TRUE(tw_.log().Contains(LogLevel::Warning, Expected("80x48").string()));
}
