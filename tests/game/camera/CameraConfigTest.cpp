/*
 * Covers the camera's parameter stores: tables of values per mode, a live set that blends from one
 * mode to the next, and an optional JSON file laid over the built-in tables. A store reads its
 * file as it wakes, so each test sets the data folder and writes any file before creating the
 * store. SetCameraMode only starts a blend; frames carry the live values toward the stored ones,
 * which is why tests run frames between a write or switch and a live read. The last tests pin the
 * modes, keys and values each kind is built with.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/storage/DataFolder.h"
#include "game/camera/collision/CollisionConfig.h"
#include "game/camera/config/DefaultConfigs.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"
#include "tests/support/UnreadableFiles.h"

using namespace Engine;
using namespace Game::Character;
using Engine::Testing::TestWorld;
using TestSupport::TempDir;

namespace {

// A world whose data folder is a fresh temporary one, so no real parameter file is read.
class ConfigTest : public ::testing::Test {
 protected:
  // Must come before a store is made, because the path is read when the store wakes. The folder
  // member is declared before the world and so outlives it.
  ConfigTest() { DataFolder::SetPath(dir_.Path()); }
  ~ConfigTest() override { DataFolder::SetPath({}); }

  // The store is awake on return, with its file read and its live values filled; the tests read
  // from it without running a frame.
  template <class T>
  T& Make() {
    return *GameObject::Create("Store")->AddComponent<T>();
  }
  // Writes a parameter file for a kind before its store wakes.
  void WriteFile(const char* kind, const std::string& text) {
    std::filesystem::create_directories(dir_ / "Resources");
    std::ofstream(dir_ / "Resources" / (std::string(kind) + ".json")) << text;
  }

  TempDir dir_;
  TestWorld tw_;
};

// A parameter file's entry in the wrapper's text: {"$content":[...],"$type":"System.Object[]"}.
std::string Array(const std::string& items) { return R"({"$content":[)" + items + R"(],"$type":"System.Object[]"})"; }
// Inserts the text as it is, without JSON escaping, so callers pass only plain words.
std::string Str(const char* s) { return std::string(R"({"$content":")") + s + R"(","$type":"System.String"})"; }
// to_string writes six decimals, so 45 becomes 45.000000. NaN, Infinity and 1e39 are written into
// the test texts by hand, since a finite float cannot express them.
std::string Num(float v) { return R"({"$content":)" + std::to_string(v) + R"(,"$type":"System.Single"})"; }
std::string Int(int v) { return R"({"$content":)" + std::to_string(v) + R"(,"$type":"System.Int32"})"; }
const std::string kMap = R"("$type":"System.Collections.Generic.Dictionary`2[[System.String],[System.Object]]")";
// The type member comes last, and its comma is left out for an empty map: Map("") is an object
// holding only the type, which is still valid JSON.
std::string Map(const std::string& members) { return "{" + members + (members.empty() ? "" : ",") + kMap + "}"; }

TEST_F(ConfigTest, AWokenStoreRestsInDefaultAndIgnoresUnknownOrCurrentNames) {
  auto& store = Make<ThirdPersonConfig>();
  EXPECT_EQ(store.GetCurrentMode(), "Default");
  EXPECT_FLOAT_EQ(store.GetFloat("FOV"), 60);
  // Both refusals answer false: one name is unknown, the other is already current.
  EXPECT_FALSE(store.SetCameraMode("NoSuchMode"));
  EXPECT_FALSE(store.SetCameraMode("Default"));
  EXPECT_EQ(store.GetCurrentMode(), "Default");
  int starts = 0;
  store.TransitionStartCallback = [&](const std::string& from, const std::string& to) {
    ++starts;
    EXPECT_EQ(from, "Default");
    EXPECT_EQ(to, "Aim");
  };
  EXPECT_TRUE(store.SetCameraMode("Aim"));
  // The second call is refused although no frame has run: the current mode changes at the call,
  // not when the blend ends. The start callback therefore fires once.
  EXPECT_FALSE(store.SetCameraMode("Aim"));
  EXPECT_EQ(starts, 1);
}

// Steps a store once more per frame, as the active camera mode does.
class SecondStepper : public Component {
 public:
  // Must be set before the first frame, as Update uses it unchecked.
  Config* store = nullptr;
  // The store already steps itself once per frame, so this makes two steps and halves the time a
  // blend takes.
  void Update() override { store->BlendStep(); }
};

TEST_F(ConfigTest, TheBlendFollowsTheEaseOutCurveAndTheActiveModesStoreRunsTwiceAsFast) {
  // A blend lasts 0.25 s. Two steps of 0.0625 s reach t = 0.5, so FOV is 60 - 20 * 0.625 = 47.5;
  // four steps reach 40, and six show that it stays there. Stepped twice per frame, frames of
  // 0.03125 s give the same results after the same number of frames.
  struct Case {
    bool twice;
    float frame;
    int frames;
    float fov;
  };
  // w = t + t^2 - t^3: at t = 0.5 the value is 0.625 of the way from 60 to 40.
  for (const Case& c : std::vector<Case>{{false, 0.0625f, 2, 47.5f},
                                         {false, 0.0625f, 4, 40},
                                         {false, 0.0625f, 6, 40},
                                         {true, 0.03125f, 2, 47.5f},
                                         {true, 0.03125f, 4, 40}}) {
    // Each case gets its own folder and world, so no blend or stepper carries over from the one
    // before.
    TempDir dir;
    DataFolder::SetPath(dir.Path());
    TestWorld tw;
    auto* store = GameObject::Create("Store")->AddComponent<ThirdPersonConfig>();
    if (c.twice) GameObject::Create("Mode")->AddComponent<SecondStepper>()->store = store;
    // This frame runs before the switch, so that the frames counted below all advance the blend.
    tw.Frames(1, c.frame);  // the store starts stepping
    std::vector<float> seen;
    store->TransitCallback = [&](const std::string& mode, float t) {
      EXPECT_EQ(mode, "Aim");
      seen.push_back(t);
    };
    store->SetCameraMode("Aim");
    tw.Frames(c.frames, c.frame);
    EXPECT_NEAR(store->GetFloat("FOV"), c.fov, 1e-4) << c.twice << " " << c.frames;
    // FollowCoef falls from 1 to 0 over the same curve, so at the half-way step it is 1 - 0.625 =
    // 0.375.
    EXPECT_FLOAT_EQ(store->GetFloat("FollowCoef"), c.fov == 40 ? 0.0f : 0.375f);
    // The callback reports only points inside the blend: neither the start at 0 nor the completed
    // step at 1 is passed to it.
    for (float t : seen) EXPECT_TRUE(t > 0 && t < 1);
  }
}

// The new blend starts from 47.5 and again takes the full 0.25 s. Half way back is 47.5 + 12.5 *
// 0.625 = 55.3125; starting from the stored 40 of "Aim" would give 52.5 and a visible jump.
TEST_F(ConfigTest, ASwitchBackMidBlendStartsFromTheLiveValues) {
  auto& store = Make<ThirdPersonConfig>();
  tw_.Frames(1, 0.0625f);
  store.SetCameraMode("Aim");
  tw_.Frames(2, 0.0625f);  // half way: 47.5
  store.SetCameraMode("Default");
  tw_.Frames(2, 0.0625f);  // half way back from 47.5 to 60
  EXPECT_NEAR(store.GetFloat("FOV"), 47.5f + (60 - 47.5f) * 0.625f, 1e-4);
  tw_.Frames(2, 0.0625f);
  EXPECT_FLOAT_EQ(store.GetFloat("FOV"), 60);
}

TEST_F(ConfigTest, TheUncopiedTextReadAnswersAsTheCopyingOne) {
  auto& store = Make<CollisionConfig>();
  store.SetString("Default", "IgnoreCollisionTag", "SomeoneElseEntirely");
  // For the missing key GetString has no value and the view is empty, so a caller of the view
  // cannot tell an absent entry from an empty text.
  for (const char* key : {"IgnoreCollisionTag", "TransparentCollisionTag", "Nope"})
    EXPECT_EQ(store.GetStringView(key), store.GetString(key).value_or("")) << key;
  EXPECT_EQ(store.GetStringView("IgnoreCollisionTag"), "SomeoneElseEntirely");
  EXPECT_EQ(store.GetStringView("TransparentCollisionTag"), "CameraTransparent");
  EXPECT_THROW(store.GetStringView("MinDistance"), ConfigError);  // another kind
}

// Reads with one name use the live values, reads with a mode and a name use that mode's stored
// table. They treat a missing entry differently: a stored float answers -1, vectors zero, bools
// false and texts no value, while a live float or a Direct read throws. Asking for the wrong kind
// throws in both.
TEST_F(ConfigTest, ReadsAnswerFromTheirTableAndMissingEntriesAsDocumented) {
  auto& store = Make<ThirdPersonConfig>();
  store.SetCameraMode("Aim");
  EXPECT_FLOAT_EQ(store.GetFloat("FOV"), 60);  // live: not blended yet
  EXPECT_FLOAT_EQ(store.GetFloat("Aim", "FOV"), 40);
  EXPECT_FLOAT_EQ(store.GetFloat("Nope", "FOV"), -1);
  EXPECT_FLOAT_EQ(store.GetFloat("Aim", "Nope"), -1);
  EXPECT_FLOAT_EQ(store.GetFloatMin("FOV"), 20);
  // Unlike the live value itself, the live bounds answer -1 for a missing entry instead of
  // throwing.
  EXPECT_FLOAT_EQ(store.GetFloatMax("Nope"), -1);
  EXPECT_EQ(store.GetVector3("Nope", "TargetOffset"), Vector3::Zero());
  EXPECT_EQ(store.GetVector2("Aim", "Nope"), Vector2::Zero());
  EXPECT_FALSE(store.GetBool("Orthographic"));
  EXPECT_FALSE(store.GetBool("Nope", "Orthographic"));
  EXPECT_FALSE(store.GetString("Nope").has_value());
  EXPECT_FALSE(store.GetSelection("Nope").has_value());
  EXPECT_TRUE(store.IsFloat("Distance"));
  // The Is... checks only tell whether the entry exists, so a true answer does not mean the
  // matching getter will not throw.
  EXPECT_TRUE(store.IsVector3("Distance"));  // any kind counts
  EXPECT_FALSE(store.IsFloat("Nope"));
  EXPECT_TRUE(store.IsBool("Orthographic"));
  EXPECT_THROW(store.GetFloat("Nope"), ConfigError);
  EXPECT_THROW(store.GetVector3("FOV"), ConfigError);  // another kind
  EXPECT_THROW(store.GetVector3Direct("Nope"), ConfigError);
  EXPECT_THROW(store.GetFloat("Aim", "TargetOffset"), ConfigError);
}

TEST_F(ConfigTest, SettersWriteStoredValuesThatTheBlendCarriesAndNeverAddEntries) {
  auto& store = Make<ThirdPersonConfig>();
  // 0.3 s outlasts the 0.25 s blend, so what follows shows that writes to the current mode still
  // reach the live values after it has ended.
  tw_.Seconds(0.3f);  // the blend into "Default" has finished
  store.SetFloat("Default", "FOV", 75);
  // Neither an unknown key nor an unknown mode is an error: both writes are dropped, and the
  // Contains checks below confirm that nothing was added.
  store.SetFloat("Default", "Nope", 1);
  store.SetFloat("Nope", "FOV", 1);
  store.SetVector3("Default", "TargetOffset", {1, 2, 3});
  store.SetBool("Default", "Orthographic", true);
  EXPECT_FLOAT_EQ(store.GetFloat("FOV"), 60);
  EXPECT_FLOAT_EQ(store.GetFloatMax("FOV"), 100);  // min and max are left
  // One frame is enough: once the blend is over, a step takes the stored value over whole, so FOV
  // goes from 60 to 75 at once.
  tw_.Frames(1);
  EXPECT_FLOAT_EQ(store.GetFloat("FOV"), 75);
  EXPECT_EQ(store.GetVector3("TargetOffset"), (Vector3{1, 2, 3}));
  EXPECT_TRUE(store.GetBool("Orthographic"));
  EXPECT_FALSE(store.Params.Find("Default")->Contains("Nope"));
  EXPECT_FALSE(store.Params.Contains("Nope"));

  // A new mode is a copy of the stored "Default", so it gets the 75 written above rather than the
  // built-in 60, together with the usual 0.25 s transition.
  store.AddMode("Custom");
  EXPECT_FLOAT_EQ(store.GetFloat("Custom", "FOV"), 75);
  EXPECT_FLOAT_EQ(*store.Transitions.Find("Custom"), 0.25f);
  // The capture starts after the first AddMode, so the one error it counts belongs to the
  // duplicate.
  LogCapture log;
  store.AddMode("Custom");
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  // Set away from 0 so that the reset done by DeleteMode can be seen.
  store.ModeIndex = 3;
  store.DeleteMode("Custom");
  EXPECT_FALSE(store.Params.Contains("Custom"));
  EXPECT_FALSE(store.Transitions.Contains("Custom"));
  EXPECT_EQ(store.ModeIndex, 0);
}

TEST_F(ConfigTest, SelectionsReadTheirOptionAndAnIndexOutsideThemReadsAsNone) {
  auto& store = Make<DeadConfig>();
  (*store.Params.Find("Default"))["View"] = std::make_unique<SelectionParam>(1, std::vector<std::string>{"a", "b"});
  EXPECT_EQ(store.GetSelection("View"), "b");
  // Setting by text looks the option up and leaves the selection alone when there is none, so
  // "zzz" keeps "a". No frame is needed before the read, unlike for floats.
  store.SetSelection("Default", "View", std::string_view("a"));
  EXPECT_EQ(store.GetSelection("View"), "a");
  store.SetSelection("Default", "View", std::string_view("zzz"));
  EXPECT_EQ(store.GetSelection("View"), "a");
  // Setting by index does not check the range: 7 is stored although there are two options, and the
  // read then gives no value.
  store.SetSelection("Default", "View", 7);
  EXPECT_FALSE(store.GetSelection("View").has_value());
}

TEST_F(ConfigTest, AFileChangesOnlyWhatItNames) {
  // A Range entry is an array of kind, value, minimum and maximum, here 45 within 20 to 100.
  WriteFile("ThirdPersonConfig",
            Map(R"("Aim":)" + Map(R"("FOV":)" + Array(Str("Range") + "," + Num(45) + "," + Num(20) + "," + Num(100)))));
  auto& store = Make<ThirdPersonConfig>();
  EXPECT_FLOAT_EQ(store.GetFloat("Aim", "FOV"), 45);
  // Both keep their built-in values: a key the file leaves out of "Aim", and a mode the file does
  // not mention.
  EXPECT_FLOAT_EQ(store.GetFloat("Aim", "FollowCoef"), 0);
  EXPECT_FLOAT_EQ(store.GetFloat("Default", "FOV"), 60);
  // Still the twelve built-in modes, because the file's "Aim" is merged into the existing one.
  EXPECT_EQ(store.Params.Size(), 12u);
  EXPECT_FLOAT_EQ(*store.Transitions.Find("Aim"), 0.25f);
}

// The tables a refused ThirdPersonConfig file leaves: the built-in ones, at rest in "Default".
void ExpectBuiltInThirdPersonTables(const Config& store, const std::string& name) {
  EXPECT_EQ(store.Params.Size(), 12u) << name;
  // The three keys match the test files below: FOV stands before the bad entry, Distance is the
  // entry most cases spoil, and Spring stands after it. Seeing 40 and 0 instead of the file's 45
  // and 0.5 proves that the good neighbours were dropped too.
  EXPECT_FLOAT_EQ(store.GetFloat("Aim", "FOV"), 40) << name;
  EXPECT_FLOAT_EQ(store.GetFloat("Aim", "Distance"), 3.4f) << name;
  EXPECT_FLOAT_EQ(store.GetFloat("Aim", "Spring"), 0) << name;
  for (const auto& [mode, time] : store.Transitions) EXPECT_FLOAT_EQ(time, 0.25f) << name << " " << mode;
  // Current mode and live values must also be those of a normal wake, not only the stored tables.
  EXPECT_EQ(store.GetCurrentMode(), "Default") << name;
  EXPECT_FLOAT_EQ(store.GetFloat("FOV"), 60) << name;
  EXPECT_FLOAT_EQ(store.GetFloat("Distance"), 2) << name;
}

// One bad entry refuses the whole file: the good entries around it are not kept either.
TEST_F(ConfigTest, ABadEntryRefusesTheWholeFileWithOneError) {
  // Two valid entries that would change "Aim" if the file were accepted. They surround the bad
  // one, so a loader that applied entries as it went would be caught by the first.
  const std::string fov45 = R"("FOV":)" + Array(Str("Range") + "," + Num(45) + "," + Num(20) + "," + Num(100));
  const std::string spring = R"("Spring":)" + Array(Str("Range") + "," + Num(0.5f) + "," + Num(0) + "," + Num(1));
  struct Case {
    const char* name;
    std::string aimEntry;    // between "FOV" and "Spring" in "Aim"
    std::string lastMember;  // after "Aim" in the file
    const char* reason;
  };
  const std::string notFinite = "not finite";
  // The reasons are matched as parts of the error text. Where a reason starts with a path such as
  // Aim.View or Transitions.Aim, the error must also name the place. The selection case has index
  // 2 with a single option, and 1e39 is a valid JSON number above the largest float, about 3.4e38.
  for (const Case& c : std::vector<Case>{
           {"unknown kind", R"("Distance":)" + Array(Str("Colour") + "," + Num(1)), "", "no parameter kind"},
           {"too short", R"("Distance":)" + Array(Str("Range") + "," + Num(1)), "", "a bad parameter array"},
           {"not an array", R"("Distance":)" + Num(3), "", "not a parameter array"},
           {"another kind than Default's",
            R"("Distance":)" + Array(Str("Bool") + R"(,{"$content":true,"$type":"System.Boolean"})"), "",
            "another kind"},
           {"selection index outside its options",
            R"("View":)" + Array(Str("Selection") + "," + Int(2) + "," + Str("a")), "",
            "Aim.View: a bad parameter array"},
           {"NaN distance", R"("Distance":)" + Array(Str("Range") + ",NaN," + Num(0) + "," + Num(10)), "",
            "not finite"},
           {"Infinity as a bound", R"("Distance":)" + Array(Str("Range") + "," + Num(2) + ",-Infinity," + Num(10)), "",
            "not finite"},
           {"beyond a float", R"("Distance":)" + Array(Str("Range") + ",1e39," + Num(0) + "," + Num(10)), "",
            "beyond a float's range"},
           {"Infinity in a vector", R"("TargetOffset":)" + Array(Str("Vector3") + ",0,Infinity,0"), "", "not finite"},
           {"NaN in the writer's wrapper",
            R"("Distance":)" +
                Array(Str("Range") + R"(,{"$content":NaN,"$type":"System.Single"},)" + Num(0) + "," + Num(10)),
            "", "not finite"},
           {"NaN as a truth", R"("Orthographic":)" + Array(Str("Bool") + ",NaN"), "", "not finite"},
           {"NaN transition", "", R"("Transitions":{"Aim":NaN})", "Transitions.Aim: not a finite number of seconds"},
           {"negative transition", "", R"("Transitions":{"Aim":-1})", "Transitions.Aim: not a finite number"},
           {"a mode that is not a map", "", R"("Crouch":[1,2])", "Crouch: not a map of parameters"},
           // A name from the file reaches the log only when it is plain.
           {"unknown kind under a hostile name", "\"Dist\\u001b[2J\\nance\":" + Array(Str("Colour")), "",
            "Aim.?: no parameter kind"},
       }) {
    TempDir dir;
    DataFolder::SetPath(dir.Path());
    std::filesystem::create_directories(dir / "Resources");
    const std::filesystem::path file = dir / "Resources" / "ThirdPersonConfig.json";
    // The commas depend on whether the case has a bad entry inside "Aim"; the transition cases
    // leave it empty and spoil a member after "Aim" instead.
    const std::string aim = fov45 + (c.aimEntry.empty() ? "" : "," + c.aimEntry) + "," + spring;
    std::ofstream(file) << Map(R"("Aim":)" + Map(aim) + (c.lastMember.empty() ? "" : "," + c.lastMember));
    TestWorld tw;
    LogCapture log;
    auto* store = GameObject::Create("Store")->AddComponent<ThirdPersonConfig>();
    ExpectBuiltInThirdPersonTables(*store, c.name);
    // An assertion that stops the test, since the line below takes the last log entry and needs
    // one to exist.
    ASSERT_EQ(log.Count(LogLevel::Error), 1) << c.name;
    const std::string& error = log.Entries().back().text;
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    // Space to tilde is the printable ASCII range. The hostile key decodes to an escape character
    // and a line break, which could alter a terminal or forge a log line, so the loader puts a
    // question mark in its place. The file path is part of the text as well and has to pass the
    // same check.
    for (char ch : error) EXPECT_TRUE(ch >= ' ' && ch <= '~') << error;
  }
}

// A file that cannot be read is refused as one with a bad entry is: the camera keeps its built-in
// tables and runs on without further errors.
TEST_F(ConfigTest, AFileThatCannotBeReadGivesOneErrorAndTheBuiltInTables) {
  auto ways = TestSupport::UnreadableFiles();
  // The map is valid and followed by 4 << 20 = 4194304 spaces, so the file exceeds the cap by the
  // length of the map. Blanks after a JSON value are allowed, which leaves the size as the only
  // ground for refusal.
  ways.push_back({"a file over the cap", "4194304-byte cap", [](const std::filesystem::path& p) {
                    std::ofstream(p) << Map(R"("Aim":)" + Map("")) << std::string(4u << 20, ' ');
                  }});
  for (const auto& way : ways) {
    TempDir dir;
    DataFolder::SetPath(dir.Path());
    std::filesystem::create_directories(dir / "Resources");
    const std::filesystem::path file = dir / "Resources" / "ThirdPersonConfig.json";
    way.make(file);
    TestWorld tw;
    LogCapture log;
    auto* store = GameObject::Create("Store")->AddComponent<ThirdPersonConfig>();
    // Thirty frames, so that an error repeated per frame would raise the count above 1.
    tw.Frames(30);
    ExpectBuiltInThirdPersonTables(*store, way.name);
    ASSERT_EQ(log.Count(LogLevel::Error), 1) << way.name;
    const std::string& error = log.Entries().back().text;
    EXPECT_NE(error.find(file.string() + ": cannot be read"), std::string::npos) << error;
    EXPECT_NE(error.find(way.reason), std::string::npos) << error;
  }
}

// Untyped, as a hand-written file may be: 50 000 modes of one entry each, all kept.
TEST_F(ConfigTest, AFileOfFiftyThousandModesLoadsEveryMode) {
  constexpr int kModes = 50000;
  std::string text = "{";
  // Values run from 20 to 99 and so stay within the bounds 20 and 100. Each entry ends in a comma,
  // which the "Transitions" member after the loop makes valid.
  for (int i = 0; i < kModes; ++i)
    text += "\"M" + std::to_string(i) + "\":{\"FOV\":[\"Range\"," + std::to_string(i % 80 + 20) + ",20,100]},";
  text += "\"Transitions\":{\"M7\":0.5}}";
  WriteFile("ThirdPersonConfig", text);
  LogCapture log;
  auto& store = Make<ThirdPersonConfig>();
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  // The file's modes are added to the twelve built-in ones: 50012 in all.
  EXPECT_EQ(store.Params.Size(), 12u + kModes);
  EXPECT_FLOAT_EQ(store.GetFloat("M0", "FOV"), 20);
  // 49999 % 80 is 79, so the last mode holds 99.
  EXPECT_FLOAT_EQ(store.GetFloat("M49999", "FOV"), 49999 % 80 + 20);
  EXPECT_FLOAT_EQ(*store.Transitions.Find("M7"), 0.5f);
  EXPECT_FLOAT_EQ(store.GetFloat("Aim", "FOV"), 40);
  // A mode with a single entry can still be switched to.
  EXPECT_TRUE(store.SetCameraMode("M49999"));
}

TEST_F(ConfigTest, TextThatIsNotAMapOrNotJsonLeavesTheDefaults) {
  // Three ways to fail: valid JSON that is not a map, text that does not parse, and a map whose
  // mode is a number. Each leaves the five built-in modes and logs one error.
  for (const std::string& text : {std::string("[1,2]"), std::string("{ nope"), Map(R"("Aim":)" + Num(3))}) {
    TempDir dir;
    DataFolder::SetPath(dir.Path());
    std::filesystem::create_directories(dir / "Resources");
    std::ofstream(dir / "Resources" / "CarConfig.json") << text;
    TestWorld tw;
    LogCapture log;
    auto* store = GameObject::Create("Store")->AddComponent<CarConfig>();
    EXPECT_FLOAT_EQ(store->GetFloat("Helicopter", "FOV"), 71) << text;
    EXPECT_EQ(store->Params.Size(), 5u) << text;
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << text;
  }
}

TEST_F(ConfigTest, StoresRoundTripThroughTheirFileInTheDataFolder) {
  auto& store = Make<CarConfig>();
  EXPECT_EQ(Config::ResourceDir(), (dir_.Path() / "Resources").string() + "/");
  // The file is named after the kind, in the folder a waking store reads from; saving to this path
  // is what makes the changes load next time.
  EXPECT_EQ(store.DefaultConfigPath(), (dir_.Path() / "Resources" / "CarConfig.json").string());
  store.SetFloat("Bus", "FOV", 80);
  store.SetBool("Default", "AutoReset", false);
  store.Transitions["Tank"] = 0.5f;
  store.Serialize(store.DefaultConfigPath());

  // The second store of the same kind wakes after the save and reads it, so the changed values can
  // only have come from the file.
  auto& again = Make<CarConfig>();
  EXPECT_FLOAT_EQ(again.GetFloat("Bus", "FOV"), 80);
  EXPECT_FALSE(again.GetBool("Default", "AutoReset"));
  EXPECT_FLOAT_EQ(*again.Transitions.Find("Tank"), 0.5f);
  // Not changed above: the bounds are written and read back along with the value.
  EXPECT_FLOAT_EQ(again.GetFloatMin("Default", "SpeedRollback"), 0.001f);

  // One mode: no transitions entry.
  auto& dead = Make<DeadConfig>();
  const std::string path = (dir_.Path() / "dead.json").string();
  dead.Serialize(path);
  std::ifstream in(path);
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"Default\""), std::string::npos);
  EXPECT_EQ(text.find("Transitions"), std::string::npos);
}

// ---- the default tables

struct KindTable {
  const char* kind;
  std::vector<std::string> modes;
  std::vector<std::string> keys;
};

// Builds the kind in a world of its own and compares modes and keys as lists, so their order is
// part of the check. Keys are read by name only from "Default"; for the other modes it is the
// number of entries that has to agree.
template <class T>
void ExpectTable(const KindTable& expected) {
  TestWorld tw;
  auto* store = GameObject::Create("Store")->AddComponent<T>();
  std::vector<std::string> modes, keys;
  for (const auto& [mode, table] : store->Params) modes.push_back(mode);
  for (const auto& [key, param] : *store->Params.Find("Default")) keys.push_back(key);
  EXPECT_EQ(store->KindName(), std::string(expected.kind));
  EXPECT_EQ(modes, expected.modes) << expected.kind;
  EXPECT_EQ(keys, expected.keys) << expected.kind;
  for (const auto& [mode, time] : store->Transitions) EXPECT_FLOAT_EQ(time, 0.25f) << expected.kind << " " << mode;
  EXPECT_EQ(store->Transitions.Size(), expected.modes.size());
  for (const auto& [mode, table] : store->Params) EXPECT_EQ(table.Size(), expected.keys.size()) << mode;
}

TEST_F(ConfigTest, EveryKindBuildsItsModesAndKeysInOrderWithAQuarterSecondEach) {
  const std::vector<std::string> thirdPersonModes{
      "Default",   "Crouch",  "Aim",        "Sprint",   "Ragdoll",        "MeleeAim",
      "WallClimb", "BigFoot", "MechSpider", "SuperFly", "SuperFlySprint", "SuperFlyNearWalls"};
  const std::vector<std::string> thirdPersonKeys{
      "FOV",        "Distance", "RotationSpeedX",   "RotationSpeedY", "RotationYMax", "RotationYMin", "TargetOffset",
      "FollowCoef", "Spring",   "DefaultYRotation", "AutoYRotation",  "DeadZone",     "Orthographic"};
  const std::vector<std::string> autoTurn{"WhenRotateSpeed",  "SpeedRollback",    "AutoResetTimeout",
                                          "AutoTurnMinSpeed", "AutoTurnMaxSpeed", "AutoTurnAcceleration",
                                          "AutoReset",        "Orthographic"};
  // Drops the last key, "Orthographic", because the auto-turn list ends with it and it would
  // otherwise appear twice: 12 + 8 makes 20 keys.
  std::vector<std::string> carKeys(thirdPersonKeys.begin(), thirdPersonKeys.end() - 1);
  carKeys.insert(carKeys.end(), autoTurn.begin(), autoTurn.end());
  std::vector<std::string> flyKeys = carKeys;
  // Index 9 counts from "FOV" at 0, so inserting or moving a key before it in the third-person
  // list changes which one is erased here.
  flyKeys.erase(flyKeys.begin() + 9);  // no "DefaultYRotation"
  ExpectTable<ThirdPersonConfig>({"ThirdPersonConfig", thirdPersonModes, thirdPersonKeys});
  ExpectTable<ThirdPersonConfigBIG>({"ThirdPersonConfigBIG", thirdPersonModes, thirdPersonKeys});
  ExpectTable<CarConfig>({"CarConfig", {"Default", "Bike", "Tank", "Helicopter", "Bus"}, carKeys});
  ExpectTable<FlyConfig>({"FlyConfig", {"Default", "Glide"}, flyKeys});
  ExpectTable<FPSConfig>({"FPSConfig",
                          {"Default", "Crouch"},
                          {"FOV", "RotationSpeedX", "RotationSpeedY", "RotationYMax", "RotationYMin", "TargetOffset",
                           "Orthographic", "HideTarget"}});
  ExpectTable<DeadConfig>({"DeadConfig",
                           {"Default"},
                           {"FOV", "Distance", "RotationSpeed", "Angle", "TargetOffset", "Collision", "Orthographic"}});
}

TEST_F(ConfigTest, ModesDifferFromDefaultOnlyWhereTheTablesSay) {
  auto& tp = Make<ThirdPersonConfig>();
  struct Case {
    const char* mode;
    const char* key;
    float value;
  };
  // These reads go to the stored tables by mode, so no switch or blend is needed to see them.
  for (const Case& c : std::vector<Case>{{"Crouch", "FOV", 60},
                                         {"Aim", "FOV", 40},
                                         {"MeleeAim", "FOV", 40},
                                         {"Aim", "FollowCoef", 0},
                                         {"Sprint", "FollowCoef", 1},
                                         {"Ragdoll", "FollowCoef", 1},
                                         {"WallClimb", "FollowCoef", 0},
                                         {"SuperFlyNearWalls", "RotationYMax", 50},
                                         {"SuperFlyNearWalls", "RotationYMin", -50},
                                         {"SuperFly", "RotationYMax", 80},
                                         {"Default", "RotationYMin", -80},
                                         {"Default", "Distance", 2},
                                         {"Default", "RotationSpeedX", 8}})
    EXPECT_FLOAT_EQ(tp.GetFloat(c.mode, c.key), c.value) << c.mode << " " << c.key;
  auto& car = Make<CarConfig>();
  for (const Case& c : std::vector<Case>{{"Default", "FOV", 65},
                                         {"Bike", "FOV", 67},
                                         {"Tank", "FOV", 69},
                                         {"Helicopter", "FOV", 71},
                                         {"Bus", "FOV", 71},
                                         {"Bus", "SpeedRollback", 0.03f},
                                         {"Default", "AutoTurnAcceleration", 1.1f}})
    EXPECT_FLOAT_EQ(car.GetFloat(c.mode, c.key), c.value) << c.mode << " " << c.key;
  // A read without a mode straight after waking: the live values are already those of "Default".
  EXPECT_TRUE(car.GetBool("AutoReset"));
  auto& dead = Make<DeadConfig>();
  EXPECT_FLOAT_EQ(dead.GetFloat("RotationSpeed"), 0.5f);
  EXPECT_FLOAT_EQ(dead.GetFloatMin("Default", "RotationSpeed"), -10);
  EXPECT_TRUE(dead.GetBool("Collision"));
  auto& fps = Make<FPSConfig>();
  EXPECT_TRUE(fps.GetBool("Crouch", "HideTarget"));
}

}  // namespace
