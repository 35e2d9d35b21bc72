/*
 * Feeds broken and sound animation data to the engine and checks what comes back. The table rows
 * call the rig, clip and controller parsers directly, and each compares the start of the thrown
 * message: file, place in the JSON, then reason. The library tests ask for data by name instead,
 * where a failure shows as a null pointer and one logged error rather than an exception. The
 * library remembers results between calls, failures included, so the test that switches the
 * content folder clears it before and after.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/animation/AnimationLibrary.h"
#include "tests/engine/animation/AnimationTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace Engine::Testing {
namespace {

// Selects the parser, and with it the file name that the message has to start with: a Rig row
// expects "rigs/bad.json", a Clip row "clips/bad.json".
enum class Kind { Rig, Clip, Controller };

// One row of the table. The label also becomes part of the test's name, so labels must still
// differ once spaces and punctuation have turned into underscores.
struct BadCase {
  const char* label;
  Kind kind;
  std::string text;
  std::string error;  // the whole message or its start
};

// Runs the parser for the row's kind and turns its AnimationDataError into text. The parsed result
// is thrown away. Other exception types are not caught here, so they reach the test framework and
// fail the row.
std::string ErrorOf(const BadCase& c) {
  try {
    switch (c.kind) {
      case Kind::Rig:
        ParseAvatar(c.text, "rigs/bad.json");
        break;
      case Kind::Clip:
        ParseClip(c.text, "clips/bad.json");
        break;
      case Kind::Controller:
        // Clip names are resolved by TestClip, which knows "idle" but returns null for "dance";
        // the unknown clip row depends on that.
        ParseController(c.text, "controllers/bad.json", TestClip);
        break;
    }
  } catch (const AnimationDataError& e) {
    return e.what();
  }
  // Reached when the parser accepted the text. It matches none of the expected messages, so a row
  // that parses fails.
  return "no error";
}

class BadDataTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadDataTest, NamesTheFileAndThePlace) {
  const std::string got = ErrorOf(GetParam());
  // Cuts the message to the length of the expected text, so a row may leave off the tail, as "bad
  // json" does after "not valid JSON". An empty expected text would match everything, so each row
  // needs a real one.
  EXPECT_EQ(got.substr(0, GetParam().error.size()), GetParam().error) << GetParam().label << ": " << got;
}

// Shared by both layers of the duplicate layer row, which is put together by hand because OneLayer
// writes a single layer.
const std::string kStates = R"("states": [{"name": "A", "clip": "idle"}])";

// Places are slash-separated paths with indexes from 0: /layers/0/stateMachine/states/1/name is
// the second state's name, and a duplicate is reported at its later occurrence. In the "bad json"
// row the text is 12 bytes long, so byte 13 is the point just past its end.
INSTANTIATE_TEST_SUITE_P(
    Table, BadDataTest,
    ::testing::Values(
        BadCase{"bad json", Kind::Controller, "{\"layers\": [", "controllers/bad.json: at byte 13: not valid JSON"},
        BadCase{"number overflow", Kind::Clip, R"({"length": 1e999})",
                "clips/bad.json: not valid JSON (a value out of range)"},
        BadCase{"not an object", Kind::Clip, "[1, 2]", "clips/bad.json: /: expected an object"},
        BadCase{
            "unknown parameter", Kind::Controller,
            OneLayer(
                "",
                R"({"name": "A", "clip": "idle", "transitions": [{"to": "A", "conditions": [{"mode": "If", "parameter": "Nope"}]}]})",
                "A"),
            "controllers/bad.json: /layers/0/stateMachine/states/0/transitions/0/conditions/0/parameter: unknown "
            "parameter \"Nope\""},
        BadCase{"unknown state", Kind::Controller,
                OneLayer("", R"({"name": "A", "clip": "idle", "transitions": [{"to": "Gone", "exitTime": 1}]})", "A"),
                "controllers/bad.json: /layers/0/stateMachine/states/0/transitions/0/to: unknown state \"Gone\""},
        BadCase{"unknown default state", Kind::Controller, OneLayer("", R"({"name": "A", "clip": "idle"})", "B"),
                "controllers/bad.json: /layers/0/stateMachine/default: unknown state \"B\""},
        BadCase{"unknown clip", Kind::Controller, OneLayer("", R"({"name": "A", "clip": "dance"})", "A"),
                "controllers/bad.json: /layers/0/stateMachine/states/0/clip: unknown clip \"dance\""},
        BadCase{"duplicate parameter", Kind::Controller,
                OneLayer(R"({"name": "F", "type": "float"}, {"name": "F", "type": "bool"})", R"({"name": "A"})", "A"),
                "controllers/bad.json: /parameters/1/name: duplicate parameter \"F\""},
        BadCase{"duplicate state", Kind::Controller, OneLayer("", R"({"name": "A"}, {"name": "A"})", "A"),
                "controllers/bad.json: /layers/0/stateMachine/states/1/name: duplicate state \"A\""},
        BadCase{"duplicate layer", Kind::Controller,
                R"({"layers": [{"name": "L", "stateMachine": {"default": "A", )" + kStates + R"(}},
                               {"name": "L", "stateMachine": {"default": "A", )" +
                    kStates + "}}]}",
                "controllers/bad.json: /layers/1/name: duplicate layer \"L\""},
        BadCase{
            "wrong parameter kind", Kind::Controller,
            OneLayer(
                R"({"name": "B", "type": "bool"})",
                R"({"name": "A", "transitions": [{"to": "A", "conditions": [{"mode": "Greater", "parameter": "B", "threshold": 1}]}]})",
                "A"),
            "controllers/bad.json: /layers/0/stateMachine/states/0/transitions/0/conditions/0/mode: a number test "
            "needs a float or int"},
        BadCase{
            "unknown blend parameter", Kind::Controller,
            OneLayer(
                "",
                R"({"name": "A", "blendTree": {"type": "1D", "parameter": "X", "children": [{"clip": "idle", "threshold": 0}]}})",
                "A"),
            "controllers/bad.json: /layers/0/stateMachine/states/0/blendTree/parameter: unknown parameter \"X\""},
        BadCase{"no layers", Kind::Controller, R"({"layers": []})",
                "controllers/bad.json: /layers: a controller needs at least one layer"},
        BadCase{"key time outside", Kind::Clip, R"({"length": 1, "keys": [{"time": 2, "bones": {}}]})",
                "clips/bad.json: /keys/0/time: time outside the clip's length"},
        BadCase{
            "falling key times", Kind::Clip,
            R"({"length": 1, "keys": [{"time": 0.5, "bones": {"Head": [0, 0, 0]}}, {"time": 0.2, "bones": {"Head": [1, 0, 0]}}]})",
            "clips/bad.json: /keys/1/time: key times must rise"},
        BadCase{"unknown property", Kind::Clip, R"({"curves": [{"property": "colour", "keys": [[0, 1]]}]})",
                "clips/bad.json: /curves/0/property: unknown property \"colour\""},
        BadCase{"event time", Kind::Clip, R"({"events": [{"time": 1.5, "function": "F"}]})",
                "clips/bad.json: /events/0/time: normalised time outside 0 to 1"},
        BadCase{"zero length", Kind::Clip, R"({"length": 0})", "clips/bad.json: /length: the length must be above 0"},
        BadCase{"duplicate bone", Kind::Rig, R"({"bones": [{"name": "a"}, {"name": "a", "parent": "a"}]})",
                "rigs/bad.json: /bones/1/name: duplicate bone \"a\""},
        BadCase{"unknown parent", Kind::Rig, R"({"bones": [{"name": "a"}, {"name": "b", "parent": "c"}]})",
                "rigs/bad.json: /bones/1/parent: unknown bone \"c\""},
        BadCase{"unknown human bone", Kind::Rig, R"({"bones": [{"name": "a"}], "human": {"Tail": "a"}})",
                "rigs/bad.json: /human/Tail: unknown humanoid bone \"Tail\""},
        BadCase{"human bone not in rig", Kind::Rig, R"({"bones": [{"name": "a"}], "human": {"Hips": ["x", "y"]}})",
                "rigs/bad.json: /human/Hips: none of the names is a bone of the rig"},
        BadCase{"own parent", Kind::Rig, R"({"bones": [{"name": "a"}, {"name": "b", "parent": "b"}]})",
                "rigs/bad.json: /bones/1/parent: unknown bone \"b\""},
        // Names and keys from the file reach the text as themselves only when they are plain.
        BadCase{"unplain bone name", Kind::Rig, R"({"bones": [{"name": "\u001b[2J"}, {"name": "\u001b[2J"}]})",
                "rigs/bad.json: /bones/1/name: duplicate bone \"?\""},
        BadCase{"unplain key", Kind::Clip, R"({"length": 1, "keys": [{"time": 0, "bones": {"a b": [0, 0, "x"]}}]})",
                "clips/bad.json: /keys/0/bones/?/2: expected a number"},
        BadCase{"long parameter name", Kind::Controller,
                OneLayer("",
                         R"({"name": "A", "transitions": [{"to": "A", "conditions": [{"mode": "If", "parameter": ")" +
                             std::string(100, 'P') + R"("}]}]})",
                         "A"),
                "controllers/bad.json: /layers/0/stateMachine/states/0/transitions/0/conditions/0/parameter: unknown "
                "parameter \"?\""}),
    [](const ::testing::TestParamInfo<BadCase>& param) {
      // Makes a legal test name from the label, since the framework accepts only letters, digits
      // and underscores: "bad json" becomes "bad_json".
      std::string n = param.param.label;
      // The cast matters because std::isalnum is undefined for negative values, which a plain char
      // can hold.
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(AnimationLibrary, ReadsTheShippedDataOnceAndShares) {
  TestWorld tw;
  auto rig = AnimationLibrary::GetAvatar("humanoid");
  ASSERT_TRUE(rig);
  // Tied to the shipped rig: adding or removing a bone there means changing this number too.
  EXPECT_EQ(rig->bones.size(), 22u);
  EXPECT_TRUE(rig->IsHuman());
  auto hero = AnimationLibrary::GetController("hero");
  ASSERT_TRUE(hero);
  // Shared pointers compare by address, so this holds only if the second call returns the same
  // object, not an equal copy.
  EXPECT_EQ(AnimationLibrary::GetController("hero"), hero);
  EXPECT_GE(hero->FindParameter("Forward"), 0);
  for (const char* clip : {"idle", "walk", "run", "jump", "fall", "land"})
    EXPECT_TRUE(AnimationLibrary::GetClip(clip)) << clip;
  // Comes last so that it covers every load above.
  EXPECT_EQ(tw.log().Count(LogLevel::Error), 0);
}

TEST(AnimationLibrary, AMissingOrUnsafeNameLogsOnceAndLeavesTheAnimatorUninitialised) {
  TestWorld tw;
  EXPECT_EQ(AnimationLibrary::GetController("no_such_controller"), nullptr);
  EXPECT_EQ(AnimationLibrary::GetController("no_such_controller"), nullptr);
  // Two requests and one error: the failure is remembered. The count is taken before the next
  // lookup, which logs an error of its own.
  EXPECT_EQ(tw.log().Count(LogLevel::Error), 1);
  EXPECT_TRUE(tw.log().Contains("controllers/no_such_controller.json: file not found"));
  // Refused for its form, as the message shows: a name with path parts could otherwise climb out
  // of the clips folder.
  EXPECT_EQ(AnimationLibrary::GetClip("../rigs/humanoid"), nullptr);
  EXPECT_TRUE(tw.log().Contains("is not a plain file name"));
  auto* a = GameObject::Create("A")->AddComponent<Animator>();
  // Hands over the null from the failed lookup. The calls that follow must do no harm on an
  // animator without a controller.
  a->SetRuntimeAnimatorController(AnimationLibrary::GetController("no_such_controller"));
  EXPECT_FALSE(a->isInitialized());
  a->SetFloat("Forward", 1);
  EXPECT_FALSE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  tw.Frames(3, 0.02f);
}

// A file that cannot be read is refused at once with one error naming it and the reason, and is
// missing from then on.
TEST(AnimationLibrary, AFileThatCannotBeReadLogsOnceAndCountsAsMissing) {
  TestSupport::TempDir dir;
  std::filesystem::create_directories(dir / "data" / "animation" / "clips");
  // Opening a FIFO for reading normally waits for a writer, so a loader that simply opened it
  // would hang this test instead of failing it.
  const auto fifo = dir / "data" / "animation" / "clips" / "piped.json";
  // Mode 0600 lets the owner read and write, so the refusal has to come from the file's type and
  // not from its permissions.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  TestSupport::ScopedEnv content("VANTAGE_CONTENT_DIR", dir.Path().c_str());
  // Drops what earlier tests left in the library, so that the lookups below start from nothing.
  AnimationLibrary::Clear();
  TestWorld tw;
  EXPECT_EQ(AnimationLibrary::GetClip("piped"), nullptr);
  EXPECT_EQ(AnimationLibrary::GetClip("piped"), nullptr);
  EXPECT_EQ(tw.log().Count(LogLevel::Error), 1);
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "Animation data: cannot read " + fifo.string() +
                                                     ": it is not a regular file; it counts as missing"));
  // Forgets the failed "piped" entry, which would otherwise outlive the temporary folder and carry
  // over into later tests.
  AnimationLibrary::Clear();
}

}  // namespace
}  // namespace Engine::Testing
