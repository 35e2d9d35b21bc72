// The traffic script in the game scene, read from the log the way a player would see it: the
// streets fill to the caps round the hero, police cars follow the police key and the traffic left
// behind goes away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "content/scenes/Scenes.h"
#include "engine/core/Log.h"
#include "engine/platform/HeadlessRunner.h"
#include "tests/support/InputScripts.h"

using namespace Engine;

namespace {

struct Counts {
  int cars = 0, pedestrians = 0, police = 0;
};

bool ReadCounts(const std::string& line, Counts& n) {
  return std::sscanf(line.c_str(), "Traffic: %d cars, %d pedestrians, %d police", &n.cars, &n.pedestrians, &n.police) ==
         3;
}

}  // namespace

TEST(TrafficRun, TheStreetsFillToTheCapsThePoliceFollowTheKeyAndTrafficLeftBehindGoes) {
  const std::string text = TestSupport::InputScriptText("traffic");
  ASSERT_FALSE(text.empty());
  std::string error;
  auto script = InputScript::Parse(text, error);
  ASSERT_TRUE(script) << error;

  LogCapture log(LogLevel::Debug);
  HeadlessOptions o;
  o.seconds = 60;
  o.seed = 1;
  o.startScene = Content::kSplashScene;
  o.inMemoryStore = true;
  o.input = std::make_shared<InputScript>(std::move(*script));
  RunSummary s = HeadlessRunner::Run(o, [](World& w) { Content::Install(w); });
  EXPECT_EQ(s.activeScene, "Game");

  Counts most, mostBeforeKey, lowestAfterFull{1 << 20, 1 << 20, 0};
  bool keyPressed = false, full = false, policeBeforeKey = false;
  int relation = 0, lines = 0;
  for (const LogEntry& e : log.Entries()) {
    int value = 0;
    if (std::sscanf(e.text.c_str(), "Police relation %d", &value) == 1) {
      keyPressed = true;
      relation = value;
      continue;
    }
    Counts n;
    if (!ReadCounts(e.text, n)) continue;
    ++lines;
    most = {std::max(most.cars, n.cars), std::max(most.pedestrians, n.pedestrians), std::max(most.police, n.police)};
    if (!keyPressed) {
      mostBeforeKey = {std::max(mostBeforeKey.cars, n.cars), std::max(mostBeforeKey.pedestrians, n.pedestrians), 0};
      policeBeforeKey = policeBeforeKey || n.police > 0;
    }
    if (full) {
      lowestAfterFull.cars = std::min(lowestAfterFull.cars, n.cars);
      lowestAfterFull.pedestrians = std::min(lowestAfterFull.pedestrians, n.pedestrians);
    }
    full = full || (n.cars == 4 && n.pedestrians == 3);
  }
  ASSERT_GT(lines, 0);
  // The caps, 4 cars and 3 pedestrians, fill before the key and are never passed.
  EXPECT_EQ(mostBeforeKey.cars, 4);
  EXPECT_EQ(mostBeforeKey.pedestrians, 3);
  EXPECT_EQ(most.cars, 4);
  EXPECT_EQ(most.pedestrians, 3);
  // Two presses make two stars: police cars come, one a star at most, and none before.
  EXPECT_EQ(relation, -4);
  EXPECT_FALSE(policeBeforeKey);
  EXPECT_GE(most.police, 1);
  EXPECT_LE(most.police, 2);
  // Once full, the run takes the hero on and what it leaves out of range goes back.
  EXPECT_LT(lowestAfterFull.cars, 4);
  EXPECT_LT(lowestAfterFull.pedestrians, 3);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}
