/*
 * Checks the table that wipes a player's progress: added rows run from the lowest order number up,
 * unusable rows are refused with an error in the log, and the game's own merged table holds
 * exactly the expected rows. The first two tests fill a table of their own and record which
 * functions ran; the last one reads the rows without running them.
 */
#include "game/foundation/profile/ProgressWipe.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace {

// The row functions capture nothing and report here, so a test that runs a table clears this
// first.
std::vector<int> ran;

TEST(ProgressWipe, RowsRunByRisingOrderWhateverTheOrderTheyCameIn) {
  ProgressWipe::Table table;
  ran.clear();
  EXPECT_TRUE(table.Add({30, "third", [] { ran.push_back(30); }}));
  EXPECT_TRUE(table.Add({10, "first", [] { ran.push_back(10); }}));
  EXPECT_TRUE(table.Add({20, "second", [] { ran.push_back(20); }}));
  table.Run();
  EXPECT_EQ(ran, (std::vector<int>{10, 20, 30}));
}

TEST(ProgressWipe, ATakenOrderOrAMissingFunctionIsRefusedWithALogLine) {
  Engine::LogCapture log;
  ProgressWipe::Table table;
  ran.clear();
  EXPECT_TRUE(table.Add({10, "first", [] { ran.push_back(10); }}));
  // The refused row would push 11, so the final list also shows that the first holder of order 10
  // kept its place.
  EXPECT_FALSE(table.Add({10, "again", [] { ran.push_back(11); }}));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "ProgressWipe: row 'again' takes order 10 of row 'first'"));
  EXPECT_FALSE(table.Add({20, "empty", nullptr}));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "ProgressWipe: row 'empty' has no function"));
  table.Run();
  EXPECT_EQ(ran, (std::vector<int>{10}));
}

// The wipe's order is part of its effect: each subsystem's rows, merged, give exactly this list.
TEST(ProgressWipe, TheGameWipesInTheOrderItAlwaysHas) {
  const std::vector<std::pair<int, std::string>> expected = {
      {10, "stat levels"},     {20, "old weapon flags"},  {30, "quest records"},
      {40, "skip-hints flag"}, {50, "completed hints"},   {60, "bought items"},
      {70, "loadout"},         {80, "faction relations"}, {90, "player counters"},
  };
  std::vector<std::pair<int, std::string>> rows;
  for (const ProgressWipe::Row& row : ProgressWipe::Game().Rows()) rows.emplace_back(row.order, std::string(row.name));
  EXPECT_EQ(rows, expected);
}

}  // namespace
