#include <gtest/gtest.h>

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
  const AdsIds content = AdsIds::Load();
  EXPECT_FALSE(content.SDKKey.empty());
  EXPECT_FALSE(content.InterstitialAdUnitId.empty());
  EXPECT_FALSE(content.MobileAdsBannerAdUnitId.empty());

  ASSERT_TRUE(DataFolder::WriteText(AdsIds::FileName, R"({"sdkKey": "k-1", "rewarded": "r-2", "banner": ""})"));
  const AdsIds own = AdsIds::Load();
  EXPECT_EQ(own.SDKKey, "k-1");
  EXPECT_EQ(own.RewardedAdUnitId, "r-2");
  EXPECT_TRUE(own.BannerAdUnitId.empty()) << "an empty id switches its format off";
  EXPECT_TRUE(own.InterstitialAdUnitId.empty());

  ASSERT_TRUE(DataFolder::WriteText(AdsIds::FileName, R"({"sdkKey": "TOP-SECRET value"})"));
  EXPECT_EQ(AdsIds::Load().SDKKey, content.SDKKey);
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "the data folder's ads/ids.json is not valid"));
  for (const auto& e : tw.log().Entries()) EXPECT_EQ(e.text.find("TOP-SECRET"), std::string::npos) << e.text;
  DataFolder::SetPath({});
}

TEST(AdsIds, RefusesWhatIsNotAnIdsFile) {
  for (const char* text :
       {"", "[]", R"({"banner": 5})", R"({"bannner": "x"})", R"({"banner": "a b"})", R"({"banner": "\u00e9"})"}) {
    std::string error;
    EXPECT_FALSE(AdsIds::Parse(text, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  std::string error;
  EXPECT_FALSE(AdsIds::Parse(R"({"mrec": ")" + std::string(300, 'x') + "\"}", error));
}
