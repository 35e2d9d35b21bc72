#include "engine/core/Log.h"

#include <gtest/gtest.h>

using namespace Engine;

TEST(Log, PositionalTextsAndCapture) {
  LogCapture capture;
  Log::Warning("PoolManager: pool, named {0} exceed maximum object count {1}", "Car", 100);
  Log::Debug("hidden? {0}", 1);
  ASSERT_EQ(capture.Entries().size(), 2u);
  EXPECT_EQ(capture.Entries()[0].text, "PoolManager: pool, named Car exceed maximum object count 100");
  EXPECT_EQ(capture.Entries()[0].level, LogLevel::Warning);
  EXPECT_TRUE(capture.Contains(LogLevel::Debug, "hidden? 1"));
}

TEST(Log, BadFormatIsReportedNotThrown) {
  LogCapture capture;
  Log::Error("broken {0} {", 3);
  ASSERT_EQ(capture.Entries().size(), 1u);
  EXPECT_NE(capture.Entries()[0].text.find("format error"), std::string::npos);
}

TEST(Log, MinimumLevelFilters) {
  LogCapture capture(LogLevel::Warning);
  Log::Info("quiet");
  Log::Error("loud");
  EXPECT_EQ(capture.Entries().size(), 1u);
  EXPECT_EQ(capture.Count(LogLevel::Error), 1);
}
