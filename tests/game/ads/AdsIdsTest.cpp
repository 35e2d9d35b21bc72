/*
 * Checks where the ad ids come from: a valid file in the data folder, otherwise the ids that ship
 * with the content. Load falls back and logs an error when the file is bad, while Parse refuses
 * the text and gives the reason in its error argument. The tests that load point the shared data
 * folder path at a temporary folder and must set it back at the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/storage/DataFolder.h"
#include "game/ads/AdsIds.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Game::Ads::AdsIds;

TEST(AdsIds, TheDataFoldersFileElseTheContentsSimulationIdsAndNeverAValueInALogLine) {
  Testing::TestWorld tw;
  TestSupport::TempDir dir;
  DataFolder::SetPath(dir.Path());
  // The folder is still empty, so this gives the built-in ids to compare with later.
  const AdsIds content = AdsIds::Load();
  EXPECT_FALSE(content.SDKKey.empty());
  EXPECT_FALSE(content.InterstitialAdUnitId.empty());
  EXPECT_FALSE(content.MobileAdsBannerAdUnitId.empty());

  ASSERT_TRUE(DataFolder::WriteText(AdsIds::FileName, R"({"sdkKey": "k-1", "rewarded": "r-2", "banner": ""})"));
  const AdsIds own = AdsIds::Load();
  EXPECT_EQ(own.SDKKey, "k-1");
  EXPECT_EQ(own.RewardedAdUnitId, "r-2");
  EXPECT_TRUE(own.BannerAdUnitId.empty()) << "an empty id switches its format off";
  // The file left this id out. A valid file replaces the whole set, so a missing id is empty and
  // not taken from the content.
  EXPECT_TRUE(own.InterstitialAdUnitId.empty());

  // The space makes the value invalid. The whole file is then refused, and the error must not
  // quote the value.
  ASSERT_TRUE(DataFolder::WriteText(AdsIds::FileName, R"({"sdkKey": "TOP-SECRET value"})"));
  EXPECT_EQ(AdsIds::Load().SDKKey, content.SDKKey);
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "the data folder's ads/ids.json is not valid"));
  for (const auto& e : tw.log().Entries()) EXPECT_EQ(e.text.find("TOP-SECRET"), std::string::npos) << e.text;
  DataFolder::SetPath({});
}

// What cannot be read in the data folder's place is passed over at once, with one error that
// names the file, the reason and what is used instead.
TEST(AdsIds, AFileThatCannotBeReadGivesOneErrorAndTheBuiltInIds) {
  struct Case {
    const char* name;
    void (*make)(const std::filesystem::path& file);
    const char* reason;
  };
  // Opening a FIFO for reading normally blocks until a writer comes, so Load must turn it down
  // without waiting.
  const Case cases[] = {
      {"a FIFO", [](const std::filesystem::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
       "it is not a regular file"},
      {"a folder", [](const std::filesystem::path& file) { std::filesystem::create_directory(file); },
       "it is not a regular file"},
      {"a file over the cap",
       [](const std::filesystem::path& file) {
         // Spaces after the object are valid JSON, so only the size can be the reason: 15 + 65536
         // bytes are 15 over the cap.
         ASSERT_TRUE(WriteFileAtomically(file, "{\"banner\": \"b\"}" + std::string(AdsIds::MaxFileBytes, ' ')));
       },
       "it is larger than the 65536-byte cap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Testing::TestWorld tw;
    TestSupport::TempDir dir;
    DataFolder::SetPath(dir.Path());
    const AdsIds content = AdsIds::Load();
    // FileName includes the ads folder, which must exist before the case can put anything there.
    std::filesystem::create_directories(dir / "ads");
    const auto file = dir / AdsIds::FileName;
    c.make(file);
    const AdsIds ids = AdsIds::Load();
    EXPECT_EQ(ids.BannerAdUnitId, content.BannerAdUnitId);
    EXPECT_EQ(ids.SDKKey, content.SDKKey);
    EXPECT_EQ(tw.log().Count(LogLevel::Error), 1);
    EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "Ads: cannot read " + file.string() + ": " + c.reason))
        << (tw.log().Entries().empty() ? "" : tw.log().Entries().back().text);
    EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "the built-in ids are used"));
    DataFolder::SetPath({});
  }
}

TEST(AdsIds, RefusesWhatIsNotAnIdsFile) {
  // A misspelled key is refused as well, so a typing mistake gives an error instead of quietly
  // leaving a format without its id.
  for (const char* text :
       {"", "[]", R"({"banner": 5})", R"({"bannner": "x"})", R"({"banner": "a b"})", R"({"banner": "\u00e9"})"}) {
    std::string error;
    EXPECT_FALSE(AdsIds::Parse(text, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  std::string error;
  // Plain letters under a known key, so what is refused here is the length of 300.
  EXPECT_FALSE(AdsIds::Parse(R"({"mrec": ")" + std::string(300, 'x') + "\"}", error));
}
