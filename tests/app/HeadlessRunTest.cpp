#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "content/scenes/Scenes.h"
#include "engine/core/Log.h"
#include "engine/platform/HeadlessRunner.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/PreferenceStore.h"
#include "game/foundation/profile/BaseProfile.h"
#include "tests/support/InputScripts.h"
#include "tests/support/LogFilters.h"
#include "tests/support/TempDir.h"

using namespace Engine;

namespace {

RunSummary RunWith(std::uint64_t seed, const std::string& script, double seconds = 12,
                   LogLevel logLevel = LogLevel::Warning) {
  LogCapture quiet(logLevel);
  HeadlessOptions o;
  o.seconds = seconds;
  o.seed = seed;
  o.startScene = Content::kSplashScene;
  o.inMemoryStore = true;
  std::string error;
  auto parsed = InputScript::Parse(script, error);
  EXPECT_TRUE(parsed) << error;
  o.input = std::make_shared<InputScript>(std::move(*parsed));
  return HeadlessRunner::Run(o, [](World& w) { Content::Install(w); });
}

const char* kScript = "4 key down Return\n4.1 key up Return\n6 key down W\n9 key up W\n";

}  // namespace

TEST(HeadlessRun, ReachesTheGameSceneThroughSplashAndMenu) {
  RunSummary s = RunWith(1, kScript);
  EXPECT_EQ(s.activeScene, "Game");
  EXPECT_EQ(s.frames, 720);
  EXPECT_EQ(s.fixedSteps, 600);
  EXPECT_GT(s.liveObjects, 0u);
}

TEST(HeadlessRun, SameSeedAndInputGiveOneHashAndAnyChangeGivesAnother) {
  RunSummary a = RunWith(1, kScript);
  RunSummary b = RunWith(1, kScript);
  EXPECT_EQ(a.stateHash, b.stateHash);
  RunSummary otherInput = RunWith(1, "4 key down Return\n4.1 key up Return\n6 key down W\n9.5 key up W\n");
  EXPECT_NE(a.stateHash, otherInput.stateHash);
  RunSummary otherSeed = RunWith(2, kScript);
  EXPECT_NE(a.stateHash, otherSeed.stateHash);
}

TEST(HeadlessRun, TheMenusPlayButtonAndTheReturnKeyBothLeaveTheMenuBeforeItTimesOut) {
  struct Case {
    const char* script;
    const char* scene;
    bool played;
  };
  // The menu opens about 1.6 s in and moves on by itself about 3 s later; 4.3 s is before that.
  const Case cases[] = {
      {"", "Menu", false},
      {"4 key press Return\n", "Game", false},
      {"3 touch tap 0 50% 50%\n", "Game", true},
      {"3 mouse click left 640 360\n", "Game", true},
      {"3 touch tap 0 10% 10%\n", "Menu", false},  // beside the button
  };
  for (const auto& c : cases) {
    LogCapture log(LogLevel::Info);
    RunSummary s = RunWith(1, c.script, 4.3, LogLevel::Info);
    EXPECT_EQ(s.activeScene, c.scene) << c.script;
    EXPECT_EQ(log.Contains("Menu: Play pressed"), c.played) << c.script;
  }
}

TEST(HeadlessRun, ASecondRunReadsTheSettingsTheFirstStored) {
  TestSupport::TempDir dir;
  auto run = [&](LogCapture& log) {
    HeadlessOptions o;
    o.seconds = 6;  // into the game scene, whose start applies the stored settings
    o.startScene = Content::kSplashScene;
    o.dataDir = dir.Path().string();
    RunSummary s = HeadlessRunner::Run(o, [](World& w) { Content::Install(w); });
    EXPECT_EQ(s.activeScene, "Game");
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // The first run let go of the folder: the second one may write there.
    EXPECT_EQ(TestSupport::WarningsBesidesFirstStart(log), 0);
    EXPECT_TRUE(s.notSaved.empty()) << s.notSaved;
  };
  {
    LogCapture log(LogLevel::Debug);
    run(log);
    EXPECT_TRUE(log.Contains("Stored settings: quality level 7, far clip 200, sound volume 1, music volume 1"));
  }
  {
    // The player changes settings between the runs.
    ScopedPrefs prefs(PreferenceStore::Open(dir / PreferenceStore::DefaultFileName));
    EXPECT_EQ(BaseProfile::ResolveValue("QualityLevel", 0), 7);
    BaseProfile::StoreValue(9, "QualityLevel");
    BaseProfile::StoreValue(350, "FarClipPlane");
    BaseProfile::SetSoundVolume(0.25f);
  }
  LogCapture log(LogLevel::Debug);
  run(log);
  EXPECT_TRUE(log.Contains("Stored settings: quality level 9, far clip 350, sound volume 0.25, music volume 1"));
  // The first run stored the loadout it equipped.
  EXPECT_FALSE(log.Contains(TestSupport::kFirstStartLoadoutWarning));
  DataFolder::SetPath({});
}

TEST(HeadlessRun, TheDemoScriptSteersThePlayerUpTheLedgeOffItAndIntoThePond) {
  const std::string text = TestSupport::InputScriptText("demo");
  ASSERT_FALSE(text.empty());
  LogCapture log(LogLevel::Debug);
  RunSummary s = RunWith(1, text, 30, LogLevel::Debug);
  EXPECT_EQ(s.activeScene, "Game");
  // The drag on the stick, up and a little to the right, reaches the typed Move input; the keys
  // push it straight ahead.
  bool dragged = false;
  for (const LogEntry& e : log.Entries()) {
    float x = 0, y = 0;
    if (std::sscanf(e.text.c_str(), "Typed input Move (%f, %f)", &x, &y) == 2 && x > 0 && x < 0.3f && y > 0.5f)
      dragged = true;
  }
  EXPECT_TRUE(dragged);
  EXPECT_TRUE(log.Contains(LogLevel::Debug, "Typed input Move (0.00, 0.9"));
  // The hero is the player: it sprints, the drop from the ledge hurts it, and it swims in the pond.
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Player Sprint: health 800, stamina 9"));
  std::size_t hurt = 0, pond = 0, swimming = 0;
  for (std::size_t i = 0; i < log.Entries().size(); ++i) {
    const std::string& t = log.Entries()[i].text;
    if (!hurt && t.starts_with("Player Default: health 7")) hurt = i;
    if (!pond && t == "Entered the trigger: 1 Pond") pond = i;
    if (!swimming && t.starts_with("Player Default swimming: ")) swimming = i;
  }
  EXPECT_GT(hurt, 0u);
  EXPECT_GT(pond, hurt);
  EXPECT_GT(swimming, pond);
  // The sprint shakes the camera and the hard landing bounces it.
  EXPECT_TRUE(log.Contains(LogLevel::Debug, "Camera effect SprintShake started"));
  EXPECT_TRUE(log.Contains(LogLevel::Debug, "Camera effect Fall started"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Hero: surface: above ground true, above water false, in water true"));
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(HeadlessRun, TheDriveScriptGetsOutAtRestJumpsOutAtSpeedAndLeavesTheWalledCar) {
  const std::string text = TestSupport::InputScriptText("drive");
  ASSERT_FALSE(text.empty());
  LogCapture log(LogLevel::Debug);
  RunWith(1, text, 40, LogLevel::Debug);
  // Where each step first shows in the log, and the fastest the car went before the jump out.
  const auto& entries = log.Entries();
  auto first = [&](std::string_view line, std::size_t from = 0) {
    for (std::size_t i = from; i < entries.size(); ++i)
      if (entries[i].text == line) return i;
    return entries.size();
  };
  const std::size_t button = first("Non Rewarded vehicle");
  const std::size_t in = first("GetIntoParkedCar2");
  const std::size_t standingOut = first("GetOutToParkedCar2", in);
  const std::size_t inAgain = first("GetIntoParkedCar2", standingOut);
  const std::size_t out = first("GetOutToParkedCar2", inAgain);
  const std::size_t walledIn = first("GetIntoParkedCar3", out);
  const std::size_t walledOut = first("GetOutToParkedCar3", walledIn);
  ASSERT_LT(walledOut, entries.size());
  EXPECT_LT(button, in);
  // The get-in button walks the hero round to the door: the seat follows a monitor line or more later.
  EXPECT_LT(first("Player inVehicle false, car 'ParkedCar2', camera ThirdPerson on 'CameraTarget'", button), in);
  // At rest the get-out plays its clip; the hero's animator shows each seat's get-in clip.
  EXPECT_LT(first("Hero animation: GetIn (get_in)", in), standingOut);
  EXPECT_LT(first("Hero animation: GetOut (get_out)", standingOut), inAgain);
  EXPECT_LT(first("Hero animation: GetIn (get_in)", inAgain), out);
  // The walled car's door is blocked: the press seats the hero at once.
  const std::size_t walledPress = first("Non Rewarded vehicle", out);
  EXPECT_EQ(first("Interaction allowed", walledPress), walledPress + 1);
  EXPECT_LT(first("Hero animation: GetIn (get_in)", walledIn), walledOut);
  float fastest = 0;
  for (std::size_t i = inAgain; i < out; ++i) {
    float kmh = 0;
    int gear = 0;
    if (std::sscanf(entries[i].text.c_str(), "Driving 'ParkedCar2': %f km/h, gear %d", &kmh, &gear) == 2)
      fastest = std::max(fastest, kmh);
  }
  EXPECT_GT(fastest, 15 * 3.6f);
  // Above 15 m/s the get-out is a jump out ending as a ragdoll that stands up again.
  EXPECT_LT(first("Hero animation: Jump (jump)", out), walledIn);
  bool stoodUp = false;
  for (std::size_t i = out; i < walledIn; ++i) stoodUp = stoodUp || entries[i].text.starts_with("Hero stands up at");
  EXPECT_TRUE(stoodUp);
  // The vehicle camera follows each car, and the on-foot camera the hero after each get-out.
  EXPECT_TRUE(log.Contains(LogLevel::Info,
                           "Player inVehicle true, car 'ParkedCar2', camera ThirdPersonVehicle on 'ParkedCar2'"));
  EXPECT_TRUE(log.Contains(LogLevel::Info,
                           "Player inVehicle true, car 'ParkedCar3', camera ThirdPersonVehicle on 'ParkedCar3'"));
  EXPECT_TRUE(
      log.Contains(LogLevel::Info, "Player inVehicle false, car 'ParkedCar3', camera ThirdPerson on 'CameraTarget'"));
  EXPECT_TRUE(log.Contains(LogLevel::Debug, "GameEventManager: GetOutVehicleEvent 'ParkedCar3'"));
  // No gate refused a press.
  EXPECT_FALSE(log.Contains(LogLevel::Info, "!Player.isActiveAndEnabled "));
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(HeadlessRun, TheFlyScriptFliesGlidesClimbsAndVaults) {
  const std::string text = TestSupport::InputScriptText("fly");
  ASSERT_FALSE(text.empty());
  LogCapture log(LogLevel::Debug);
  RunWith(1, text, 26, LogLevel::Debug);
  // In the order the script plays them: the flight, the glide, the climb up and down, the vault.
  const char* steps[] = {"AnimState Hero: Fly",
                         "Hero animation: Glide (glide)",
                         "AnimState Hero: WallClimb",
                         "Hero animation: Climb (climb_up)",
                         "Hero animation: Climb (climb_down)",
                         "AnimState Hero: Obstacle",
                         "Hero animation: VaultLow (vault_low)"};
  std::size_t next = 0;
  for (const LogEntry& e : log.Entries())
    if (next < std::size(steps) && e.text == steps[next]) ++next;
  EXPECT_EQ(next, std::size(steps)) << "missing: " << (next < std::size(steps) ? steps[next] : "");
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Player Fly: health 800"));
  // The jump off the wall and the vaults leave the hero on its feet, unhurt.
  EXPECT_FALSE(log.Contains(LogLevel::Info, "Player Default dead"));
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(HeadlessRun, TheRopeScriptYanksACrateAndFliesTheHeroToAWall) {
  const std::string text = TestSupport::InputScriptText("rope");
  ASSERT_FALSE(text.empty());
  LogCapture log(LogLevel::Debug);
  RunWith(1, text, 18, LogLevel::Debug);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Rope shot at RopeCrate0"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Rope pulled RopeCrate0"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Rope shot at RopeTower, a wall "));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Rope stage DragStarting, nearest crate "));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Rope stage Flying, nearest crate "));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Rope flight started"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Rope flight reached the wall"));
  // The hero hangs on the tower: nothing on the way knocked it down.
  EXPECT_TRUE(log.Contains(LogLevel::Debug, "AnimState Hero: WallClimb"));
  EXPECT_FALSE(log.Contains(LogLevel::Info, "hip rig assigned to camera"));
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(HeadlessRun, TheShootScriptsShotsHurtTheGangDummyAndSpareThePlayersOwn) {
  const std::string text = TestSupport::InputScriptText("shoot");
  ASSERT_FALSE(text.empty());
  LogCapture log(LogLevel::Debug);
  RunWith(1, text, 28, LogLevel::Debug);
  // The range monitor logs both dummies' health with the gun's ammo at each change.
  int lines = 0, gangFirst = -1, gangLast = -1, playerLowest = 1 << 30, playerHighest = -1;
  bool reloaded = false, shotgun = false;
  for (const LogEntry& e : log.Entries()) {
    int gang = 0, player = 0;
    char ammo[32] = {};
    if (std::sscanf(e.text.c_str(), "Range: GangDummy %d, PlayerDummy %d, ammo %31[^\n]", &gang, &player, ammo) != 3)
      continue;
    ++lines;
    if (gangFirst < 0) gangFirst = gang;
    gangLast = gang;
    playerLowest = std::min(playerLowest, player);
    playerHighest = std::max(playerHighest, player);
    // The pistol's cartridge of 12 came back full from its reserve of 48.
    reloaded = reloaded || std::string(ammo) == "12 / 36";
    shotgun = shotgun || std::string(ammo) == "4 / 24";
  }
  ASSERT_GT(lines, 0);
  EXPECT_EQ(gangFirst, 1000);
  EXPECT_LT(gangLast, 1000 - 12 * 25);  // most of a cartridge at least, and the shotgun's pellets
  EXPECT_EQ(playerLowest, 1000);
  EXPECT_EQ(playerHighest, 1000);
  EXPECT_TRUE(reloaded);
  EXPECT_TRUE(shotgun);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Weapon: Shotgun (slot 3, ammo 6 / 24)"));
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(InputScript, RefusesBadLinesWithTheirNumber) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"1 key down W\nx key down W", "line 2"}, {"1 key push W", "'down' or 'up'"},
      {"1 key down NoSuchKey", "unknown key"},  {"1 joystick down W", "unknown device"},
      {"-1 key down W", "not a time"},          {"1 key", "expected"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(InputScript::Parse(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
  }
  std::string error;
  auto ok = InputScript::Parse("# comment\n\n2 key up W # trailing\n1 key down W\n", error);
  ASSERT_TRUE(ok) << error;
  ASSERT_EQ(ok->Events().size(), 2u);
  EXPECT_EQ(ok->Events()[0].action, "down");  // sorted by time
}
