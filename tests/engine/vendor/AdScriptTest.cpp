/*
 * Checks how an ad script in JSON is parsed, which inputs are refused and with what reason, and
 * how Load falls back to the defaults. Parse is tested on strings, while the Load tests write the
 * file below a temporary data folder and then read the result and the log. A missing file is
 * normal and logs nothing; one that is invalid or cannot be read gives the defaults and an error.
 * The data folder's path is shared state, so each of those tests sets it first and resets it at
 * the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/storage/DataFolder.h"
#include "engine/vendor/AdScript.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"
#include "tests/support/UnreadableFiles.h"

using namespace Engine;
using namespace Engine::Vendor;

TEST(AdScript, ReadsEveryFieldOfEveryFormat) {
  std::string error;
  auto s = AdScript::Parse(R"({"testMode": true,
      "rewarded": {"outcomes": ["fill", 204, -7], "loadDelay": 0.25, "displayError": 3, "reward": "skipped",
                   "countdown": 12, "revenue": 0.5, "network": "Net"},
      "mobileAdsBanner": {"loadDelay": 0}})",
                           error);
  ASSERT_TRUE(s) << error;
  EXPECT_TRUE(s->testMode);
  const FormatScript& r = s->For(AdFormat::Rewarded);
  // The word "fill" is stored as 0, and error codes keep their own number, negative ones included.
  EXPECT_EQ(r.outcomes, (std::vector<int>{0, 204, -7}));
  EXPECT_FLOAT_EQ(r.loadDelay, 0.25f);
  EXPECT_EQ(r.displayError, 3);
  // The reward is given as a word in the file and kept as a flag: "skipped" means not granted.
  EXPECT_FALSE(r.rewardGranted);
  EXPECT_FLOAT_EQ(r.countdown, 12);
  EXPECT_DOUBLE_EQ(r.revenue, 0.5);
  EXPECT_EQ(r.network, "Net");
  // A zero written in the file counts as a value and is not taken for a missing field.
  EXPECT_FLOAT_EQ(s->For(AdFormat::MobileAdsBanner).loadDelay, 0);
  // What the file leaves out keeps its default.
  EXPECT_FLOAT_EQ(s->For(AdFormat::Interstitial).countdown, AdScript::Defaults().For(AdFormat::Interstitial).countdown);
}

TEST(AdScript, RefusesWhatIsNotAScriptWithAReason) {
  // The reason is a part of the message, not the whole, so the wording around it can change
  // without breaking the test.
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"", "not valid JSON"},
      {"[1]", "must be a JSON object"},
      {R"({"testMode": 1})", "\"testMode\""},
      {R"({"banners": {}})", "unknown entry \"banners\""},
      {R"({"banner": []})", "must be an object"},
      {R"({"banner": {"outcomes": []}})", "\"outcomes\""},
      {R"({"banner": {"outcomes": [0]}})", "non-zero error code"},
      {R"({"banner": {"outcomes": ["empty"]}})", "non-zero error code"},
      {R"({"banner": {"outcomes": [1e3]}})", "non-zero error code"},
      {R"({"banner": {"outcomes": [99999999999]}})", "non-zero error code"},
      {R"({"banner": {"loadDelay": -1}})", "\"loadDelay\""},
      {R"({"banner": {"countdown": 3601}})", "\"countdown\""},
      {R"({"banner": {"reward": true}})", "\"reward\""},
      {R"({"banner": {"revenue": -0.1}})", "\"revenue\""},
      {R"({"banner": {"network": ""}})", "\"network\""},
      {R"({"banner": {"network": "Net\u001b[2J"}})", "\"network\""},
      {R"({"banner": {"colour": 1}})", "unknown field \"colour\""},
  };
  // A literal 0 is refused as an outcome because 0 stands for a fill once stored. 1e3 is refused
  // although it equals 1000, and 99999999999 does not fit in a 32-bit int.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(AdScript::Parse(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(AdScript, TheDataFoldersFileElseTheDefaultsAndABadFileIsAnError) {
  Testing::TestWorld tw;
  TestSupport::TempDir dir;
  DataFolder::SetPath(dir.Path());
  // The folder is still empty here, so this is the case of a missing file.
  EXPECT_EQ(AdScript::Load().For(AdFormat::Banner).loadDelay, AdScript::Defaults().For(AdFormat::Banner).loadDelay);
  EXPECT_EQ(tw.log().Count(LogLevel::Error), 0);
  ASSERT_TRUE(DataFolder::WriteText(AdScript::FileName, R"({"banner": {"loadDelay": 7}})"));
  EXPECT_FLOAT_EQ(AdScript::Load().For(AdFormat::Banner).loadDelay, 7);
  ASSERT_TRUE(DataFolder::WriteText(AdScript::FileName, "{ not json"));
  // The result is the default again and not the 7 loaded a moment ago, so a failed load does not
  // fall back to the last good script.
  EXPECT_FLOAT_EQ(AdScript::Load().For(AdFormat::Banner).loadDelay,
                  AdScript::Defaults().For(AdFormat::Banner).loadDelay);
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "vendor/ads.json is not a valid script (not valid JSON)"));
  // Put back so that later tests do not look in a folder that goes away with dir.
  DataFolder::SetPath({});
}

// A name from the file that is not plain text (an escape sequence that would clear the terminal, a
// newline that would forge a log line) is logged as "?".
TEST(AdScript, AnUnknownNameThatIsNotPlainIsLoggedAsAQuestionMark) {
  Testing::TestWorld tw;
  TestSupport::TempDir dir;
  DataFolder::SetPath(dir.Path());
  struct Case {
    const char* text;
    const char* logged;
  } cases[] = {
      {R"({"\u001b[2J\u001b[H": {}})", "unknown entry \"?\""},
      {R"({"x\nerror: forged line": {}})", "unknown entry \"?\""},
      {R"({"banner": {"\u001b]0;title\u0007": 1}})", "unknown field \"?\""},
      {R"({"banner": {"a\r\nb": 1}})", "unknown field \"?\""},
      {R"({"banners": {}})", "unknown entry \"banners\""},  // a plain one is shown
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Cleared for each case, so that the count of one error below belongs to this case alone.
    tw.log().Clear();
    ASSERT_TRUE(DataFolder::WriteText(AdScript::FileName, c.text));
    EXPECT_FLOAT_EQ(AdScript::Load().For(AdFormat::Banner).loadDelay,
                    AdScript::Defaults().For(AdFormat::Banner).loadDelay);
    ASSERT_EQ(tw.log().Count(LogLevel::Error), 1);
    EXPECT_TRUE(tw.log().Contains(LogLevel::Error, c.logged));
    // Goes through the whole log, not just the expected message, and allows nothing outside
    // printable ASCII, so raw control characters must not slip in by another entry.
    for (const LogEntry& e : tw.log().Entries())
      for (char ch : e.text) EXPECT_TRUE(ch >= ' ' && ch <= '~') << e.text;
  }
  DataFolder::SetPath({});
}

TEST(AdScript, AFileThatCannotBeReadIsOneErrorAndTheDefaults) {
  Testing::TestWorld tw;
  TestSupport::TempDir dir;
  DataFolder::SetPath(dir.Path());
  const std::filesystem::path file = dir / AdScript::FileName;
  // FileName contains a folder, so that has to exist before a case can put anything at the path.
  std::filesystem::create_directories(file.parent_path());
  auto ways = TestSupport::UnreadableFiles();
  // Adds one more case to the shared list: valid JSON followed by as many blanks as the cap
  // allows. The 18 characters in front take it over. Because it sets testMode, a Load that ignored
  // the cap would return true and fail the check below.
  ways.push_back({"a file over the cap", "1048576-byte cap", [](const std::filesystem::path& p) {
                    std::ofstream(p) << R"({"testMode": true})" << std::string(AdScript::MaxFileBytes, ' ');
                  }});
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    // Removes what the previous case left at the path; in the first round there is nothing there,
    // which is not an error.
    std::filesystem::remove(file);
    way.make(file);
    tw.log().Clear();
    const AdScript script = AdScript::Load();
    EXPECT_FALSE(script.testMode);
    EXPECT_FLOAT_EQ(script.For(AdFormat::Banner).loadDelay, AdScript::Defaults().For(AdFormat::Banner).loadDelay);
    // Exactly one error is wanted, so a failed read must not be reported a second time as invalid
    // JSON.
    ASSERT_EQ(tw.log().Count(LogLevel::Error), 1);
    EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "vendor/ads.json cannot be read"));
    EXPECT_TRUE(tw.log().Contains(LogLevel::Error, way.reason)) << tw.log().Entries().back().text;
  }
  DataFolder::SetPath({});
}
