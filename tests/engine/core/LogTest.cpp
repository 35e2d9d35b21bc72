/*
 * Checks the log from two sides: the entries a LogCapture collects, and the text that reaches
 * stderr. The console tests redirect the stderr descriptor while a function runs and read back
 * what was written. Console level and pin belong to the whole process, so a fixture puts them back
 * after each of those tests.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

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
  // The broken format string becomes a logged message of its own, so a bad log call cannot end the
  // caller.
  EXPECT_NE(capture.Entries()[0].text.find("format error"), std::string::npos);
}

TEST(Log, OutsideBytesAreEscapedAndNamesFallBackToAQuestionMark) {
  // The length is given because the text holds a zero byte. The backslash is escaped too, so an
  // escape in the output cannot be mistaken for text that was there before.
  EXPECT_EQ(EscapeForLog(std::string("a\0b\x1b[2J\n\xfe\\", 10)), "a\\x00b\\x1b[2J\\x0a\\xfe\\x5c");
  EXPECT_EQ(EscapeForLog("plain text {0}"), "plain text {0}");
  EXPECT_EQ(NameForLog("rewarded"), "rewarded");
  for (std::string bad :
       {std::string(), std::string("two words"), std::string("esc\x1b"), std::string("line\n"), std::string(40, 'k')})
    EXPECT_EQ(NameForLog(bad), "?") << EscapeForLog(bad);
}

TEST(Log, MinimumLevelFilters) {
  LogCapture capture(LogLevel::Warning);
  Log::Info("quiet");
  Log::Error("loud");
  EXPECT_EQ(capture.Entries().size(), 1u);
  EXPECT_EQ(capture.Count(LogLevel::Error), 1);
}

namespace {

// What the log writes to stderr while f runs.
template <class F>
std::string ConsoleOf(F f) {
  // Flushed before the switch, so that earlier buffered text does not land in the temporary file.
  std::fflush(stderr);
  int saved = dup(2);
  FILE* tmp = std::tmpfile();
  dup2(fileno(tmp), 2);
  f();
  // Flushed again while descriptor 2 still points at the file, or f's last lines would go to the
  // real console.
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string text;
  std::rewind(tmp);
  for (int c; (c = std::fgetc(tmp)) != EOF;) text += static_cast<char>(c);
  std::fclose(tmp);
  return text;
}

struct ConsoleLevel : ::testing::Test {
  ~ConsoleLevel() override {
    // Unpinned first: while a pin holds, SetConsoleLevel does not change the level.
    Log::UnpinConsoleLevel();
    Log::SetConsoleLevel(LogLevel::Info);
  }
};

}  // namespace

TEST_F(ConsoleLevel, TheFilterQuietensTheConsoleWhileSinksKeepEveryLine) {
  // The console must stay open here, because ConsoleOf reads what arrives at stderr.
  LogCapture capture(LogLevel::Debug, /*silenceConsole=*/false);
  Log::SetConsoleLevel(LogLevel::Warning);
  const std::string console = ConsoleOf([] {
    Log::Info("an info line");
    Log::Warning("a warning line");
  });
  EXPECT_EQ(console.find("an info line"), std::string::npos) << console;
  EXPECT_NE(console.find("[warning] a warning line"), std::string::npos) << console;
  EXPECT_TRUE(capture.Contains(LogLevel::Info, "an info line"));
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "a warning line"));
}

TEST_F(ConsoleLevel, APinnedConsoleLevelOutlastsTheFilter) {
  LogCapture capture(LogLevel::Debug, /*silenceConsole=*/false);
  Log::PinConsoleLevel(LogLevel::Debug);
  Log::SetConsoleLevel(LogLevel::Warning);
  EXPECT_EQ(Log::ConsoleLevel(), LogLevel::Debug);
  EXPECT_TRUE(Log::ConsoleLevelPinned());
  const std::string console = ConsoleOf([] { Log::Debug("a debug line"); });
  EXPECT_NE(console.find("[debug] a debug line"), std::string::npos) << console;
  Log::UnpinConsoleLevel();
  // With the pin gone, the filter takes effect again.
  Log::SetConsoleLevel(LogLevel::Error);
  EXPECT_EQ(Log::ConsoleLevel(), LogLevel::Error);
}
