/*
 * Checks fog, sky, quality and screen settings through static calls, with no window. Each test
 * makes a TestWorld before its first call, because the settings belong to the world and start
 * again from their defaults in the next one. Values are set, read back and, for fog, fed into the
 * visibility formula. Out-of-range input is either brought into range or refused, and a LogCapture
 * made beforehand picks up the warnings.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;

TEST(Fog, SettingsAreKeptAndShapeTheVisibility) {
  TestWorld tw;
  EXPECT_FALSE(RenderSettings::Fog());
  // With fog off, visibility is full at whatever distance is asked for here, before a mode or
  // range is set.
  EXPECT_FLOAT_EQ(RenderSettings::FogVisibility(500), 1);

  RenderSettings::SetFog(true);
  RenderSettings::SetFogMode(FogMode::Linear);
  RenderSettings::SetFogColor({0.1f, 0.3f, 0.4f, 1});
  RenderSettings::SetFogStartDistance(50);
  RenderSettings::SetFogEndDistance(200);
  EXPECT_TRUE(RenderSettings::Fog());
  EXPECT_EQ(RenderSettings::FogColor(), Color(0.1f, 0.3f, 0.4f, 1));
  EXPECT_FLOAT_EQ(RenderSettings::FogStartDistance(), 50);
  EXPECT_FLOAT_EQ(RenderSettings::FogEndDistance(), 200);
  // Visibility falls linearly from start to end and is held to 0..1 outside them: at 125 it is
  // (200 - 125) / (200 - 50) = 0.5.
  struct Case {
    float distance, visibility;
  } linear[] = {{0, 1}, {50, 1}, {125, 0.5f}, {200, 0}, {1000, 0}};
  for (const Case& c : linear)
    EXPECT_NEAR(RenderSettings::FogVisibility(c.distance), c.visibility, 1e-5f) << c.distance;

  // Start past the end: a hard edge at the end distance, never a division by zero.
  RenderSettings::SetFogStartDistance(300);
  EXPECT_FLOAT_EQ(RenderSettings::FogVisibility(199), 1);
  EXPECT_FLOAT_EQ(RenderSettings::FogVisibility(200), 0);

  RenderSettings::SetFogDensity(0.02f);
  RenderSettings::SetFogMode(FogMode::Exponential);
  // Density times distance is 0.02 * 50 = 1, so the linear and the squared exponent agree here.
  EXPECT_NEAR(RenderSettings::FogVisibility(50), std::exp(-1.0f), 1e-5f);
  RenderSettings::SetFogMode(FogMode::ExponentialSquared);
  EXPECT_NEAR(RenderSettings::FogVisibility(50), std::exp(-1.0f), 1e-5f);
  // Only a second distance tells the squared mode apart: (0.02 * 100)^2 = 4, where the plain mode
  // would give exp(-2).
  EXPECT_NEAR(RenderSettings::FogVisibility(100), std::exp(-4.0f), 1e-5f);
  EXPECT_FLOAT_EQ(RenderSettings::FogDensity(), 0.02f);
}

TEST(Sky, DefaultsToAProceduralSkyWhoseFloatsCanBeSet) {
  TestWorld tw;
  auto sky = RenderSettings::Skybox();
  ASSERT_NE(sky, nullptr);
  EXPECT_EQ(sky->GetShader()->Name(), "Skybox/Procedural");
  EXPECT_FLOAT_EQ(sky->GetFloat("_Exposure"), 1.3f);
  sky->SetFloat("_Exposure", 0.4f);
  // The material is fetched again, so the edit must have reached the one the settings hold and not
  // a copy.
  EXPECT_FLOAT_EQ(RenderSettings::Skybox()->GetFloat("_Exposure"), 0.4f);
  RenderSettings::SetSkybox(nullptr);
  EXPECT_EQ(RenderSettings::Skybox(), nullptr);
}

TEST(Quality, LevelsAreIndicesIntoTheProjectsNames) {
  TestWorld tw;
  EXPECT_EQ(QualitySettings::Names(), std::vector<std::string>{"Default"});
  std::vector<std::string> names{"L0", "L1", "L2", "L3", "L4", "L5", "Low", "Mid", "High", "Ultra"};
  QualitySettings::SetNames(names);
  QualitySettings::SetQualityLevel(7);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 7);
  EXPECT_EQ(QualitySettings::LevelName(), "Mid");

  LogCapture log;
  QualitySettings::SetQualityLevel(12);
  // Ten names make 9 the last index, so 12 is held to 9 and -1 to 0, with one warning each.
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 9);
  QualitySettings::SetQualityLevel(-1);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);

  QualitySettings::SetQualityLevel(9);
  QualitySettings::SetNames({"Only", "Two"});
  // Level 9 no longer exists among two names, so the level drops to the last valid index.
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
  QualitySettings::SetNames({});
  // An empty list is not taken, so there is still a name for the current level.
  EXPECT_EQ(QualitySettings::Names().size(), 2u);
}

TEST(Quality, ShadowsAreOffUntilSetPerWorldAndLeaveTheStateHash) {
  std::uint64_t hashOff = 0;
  {
    TestWorld tw;
    EXPECT_EQ(QualitySettings::Shadows(), ShadowQuality::Disable);
    hashOff = tw.world().GetSystem<RenderSystem>().StateHash();
    QualitySettings::SetShadows(ShadowQuality::All);
    EXPECT_EQ(QualitySettings::Shadows(), ShadowQuality::All);
    // It only changes what a window draws, so headless runs hash the same with it.
    EXPECT_EQ(tw.world().GetSystem<RenderSystem>().StateHash(), hashOff);
    QualitySettings::SetShadows(ShadowQuality::HardOnly);
    EXPECT_EQ(QualitySettings::Shadows(), ShadowQuality::HardOnly);
  }
  TestWorld fresh;
  EXPECT_EQ(QualitySettings::Shadows(), ShadowQuality::Disable) << "another world starts from its own settings";
}

TEST(ScreenTest, HeadlessScreenIsSettable) {
  TestWorld tw;
  EXPECT_EQ(Screen::Width(), 1280);
  EXPECT_EQ(Screen::Height(), 720);
  EXPECT_EQ(Screen::SafeArea(), Rect(0, 0, 1280, 720));
  EXPECT_EQ(Screen::CurrentResolution(), (Resolution{1280, 720, 60}));
  EXPECT_FALSE(Screen::FullScreen());

  // Full screen is turned on first, so that the false passed to SetResolution has something to
  // change.
  Screen::SetFullScreen(true);
  Screen::SetResolution(1152, 648, false);
  EXPECT_EQ(Screen::Width(), 1152);
  EXPECT_EQ(Screen::Height(), 648);
  EXPECT_FALSE(Screen::FullScreen());
  EXPECT_EQ(Screen::SafeArea(), Rect(0, 0, 1152, 648));  // follows the screen until set
  EXPECT_EQ(Screen::CurrentResolution().width, 1280);    // the display stays as it is

  LogCapture log;
  Screen::SetResolution(0, 648, true);
  // A zero width refuses the whole call: the earlier size stays.
  EXPECT_EQ(Screen::Width(), 1152);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "refused"));

  Screen::SetSafeArea({40, 0, 2000, 600});
  // The right edge is cut at 1152, which leaves 1152 - 40 = 1112 of the 2000 asked for; the height
  // of 600 already fits.
  EXPECT_EQ(Screen::SafeArea(), Rect(40, 0, 1112, 600));  // kept within the screen
  Screen::ResetSafeArea();
  EXPECT_EQ(Screen::SafeArea(), Rect(0, 0, 1152, 648));

  Screen::SetDisplay(2400, 1080, 420);
  // Unlike SetResolution, SetDisplay changes the display's resolution and the screen together.
  EXPECT_EQ(Screen::Width(), 2400);
  EXPECT_FLOAT_EQ(Screen::Dpi(), 420);
  EXPECT_EQ(Screen::CurrentResolution().height, 1080);

  EXPECT_EQ(Screen::GetSleepTimeout(), SleepTimeout::SystemSetting);
  Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
  EXPECT_EQ(Screen::GetSleepTimeout(), -1);
}

TEST(ScreenTest, EachWorldHasItsOwnSettings) {
  {
    // The inner scope ends this world before the next is made, so nothing set here may outlive it.
    TestWorld tw;
    Screen::SetResolution(800, 600, true);
    RenderSettings::SetFog(true);
  }
  TestWorld fresh;
  EXPECT_EQ(Screen::Width(), 1280);
  EXPECT_FALSE(RenderSettings::Fog());
}
