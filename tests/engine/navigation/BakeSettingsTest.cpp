/*
 * Checks how NavMeshBakeSettings::Parse turns JSON text into bake settings. One test reads the
 * project's own file and expects its values; the other feeds short faulty texts and looks for the
 * part of the error that names the fault. A refused text gives an empty result and fills the error
 * string, while an empty object is accepted and keeps the defaults.
 */
#include <gtest/gtest.h>

#include "engine/navigation/NavMeshBakeSettings.h"
#include "engine/storage/TextResources.h"

using namespace Engine;

TEST(NavMeshBakeSettings, TheProjectFileParsesWithItsAreasInOrder) {
  auto text = TextResources::Load("data/navigation/bake.json");
  ASSERT_TRUE(text);
  std::string error;
  auto s = NavMeshBakeSettings::Parse(*text, &error);
  ASSERT_TRUE(s) << error;
  EXPECT_TRUE(s->layers.Contains(0));
  ASSERT_EQ(s->areas.size(), 2u);
  EXPECT_EQ(s->areas[0].name, "Road");
  EXPECT_EQ(s->areas[1].name, "Water");
  EXPECT_FLOAT_EQ(s->areas[1].cost, 4);
  EXPECT_FLOAT_EQ(s->agentRadius, 0.35f);
}

TEST(NavMeshBakeSettings, BadFilesAreRefusedWithTheirFault) {
  struct Case {
    const char* json;
    const char* fault;
  };
  // The fault is matched as a part of the message, so the wording around it may change. In the
  // case with radius 10, tileSize 200 passes its own range of 16..200, but 10 / 0.3 rounds up to
  // 34 cells, and a margin of that on both sides gives 200 + 2 * 34 = 268, past 255.
  const Case cases[] = {
      {"[1, 2]", "not a JSON object"},
      {"{", "not a JSON object"},
      {R"({"layers": "Default"})", "layers is not a list"},
      {R"({"layers": ["Nowhere"]})", "unknown layer"},
      {R"({"agent": {"radius": -1}})", "radius -1 is outside"},
      {R"({"agent": {"slope": "steep"}})", "slope is not a number"},
      {R"({"cellSize": 0})", "cellSize 0 is outside"},
      {R"({"tileSize": 8})", "tileSize is outside"},
      {R"({"tileSize": 64.5})", "tileSize is not a whole number"},
      {R"({"tileSize": 200, "agent": {"radius": 10}, "cellSize": 0.3})", "wider than 255 cells"},
      {R"({"areas": [{"cost": 2}]})", "an area has no name"},
      {R"({"areas": [{"name": "Jump"}]})", "built in"},
      {R"({"areas": [{"name": "Water"}, {"name": "Water"}]})", "listed twice"},
      {R"({"areas": [{"name": "Mud", "cost": 0.5}]})", "cost 0.5 is outside"},
      // Whole numbers are compared before they are narrowed: 2^32 + 64 is no tile size of 64.
      {R"({"tileSize": 4294967360})", "tileSize is outside 16..200"},
      {R"({"tileSize": -64})", "tileSize is outside 16..200"},
      {R"({"cellSize": 1e300})", "cellSize 1e+300 is outside"},
      // Names from the file reach the error as themselves only when they are plain.
      {R"({"layers": ["\u001b[2J"]})", "unknown layer \"?\""},
      {R"({"layers": [{"deep": [[[]]]}]})", "unknown layer \"?\""},
      {R"({"areas": [{"name": "Mud"}, {"name": "Mud"}]})", "area \"Mud\" is listed twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string error;
    EXPECT_FALSE(NavMeshBakeSettings::Parse(c.json, &error));
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
  }
  std::string manyAreas = R"({"areas": [)";
  // Thirty entries, A0 to A29, are one past the limit: areas 0 to 2 are built in, and 3 + 29 = 32
  // uses up the bits of an int area mask. The comma goes before every entry but the first, so the
  // text stays valid JSON and only the count is at fault.
  for (int i = 0; i < 30; ++i) manyAreas += (i ? ", " : "") + std::string(R"({"name": "A)") + std::to_string(i) + "\"}";
  manyAreas += "]}";
  std::string error;
  EXPECT_FALSE(NavMeshBakeSettings::Parse(manyAreas, &error));
  EXPECT_EQ(error, "more than 29 areas");
  auto empty = NavMeshBakeSettings::Parse("{}", &error);
  ASSERT_TRUE(empty) << error;
  EXPECT_FLOAT_EQ(empty->cellSize, NavMeshBakeSettings{}.cellSize);
}
