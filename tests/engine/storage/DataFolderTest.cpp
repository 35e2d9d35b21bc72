/*
 * Points the process-wide DataFolder at a path inside a temporary directory and checks what
 * reaches the disk, what is read back and what is logged. The fixture sets an override path before
 * each of its tests and clears it afterwards, so tests share no folder. Writes go through
 * WriteText and come back through ReadText, with directory listings and captured logs showing side
 * effects such as leftover files or extra errors. The last test kills a writing child process
 * again and again to show that a file is replaced as a whole.
 */
#include "engine/storage/DataFolder.h"

#include "engine/core/Log.h"
#include "tests/support/KilledChild.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Engine;
using TestSupport::RunAndKill;
using TestSupport::ScopedEnv;
using TestSupport::TempDir;
namespace fs = std::filesystem;

namespace {

class DataFolderTest : public ::testing::Test {
 protected:
  // Setting the path creates nothing on disk; IsCreatedWhenMissing depends on that.
  void SetUp() override { DataFolder::SetPath(data); }
  // An empty path removes the override, so DataFolder goes back to the place the environment
  // gives.
  void TearDown() override { DataFolder::SetPath({}); }

  // Lists from the temporary directory rather than the data folder, so a stray file beside the
  // folder shows up too. Directory order is unspecified, hence the sort before comparing.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (auto& entry : fs::recursive_directory_iterator(dir.Path()))
      names.push_back(fs::relative(entry.path(), dir.Path()).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Must be declared before data, whose initializer uses it: members are initialized in
  // declaration order.
  TempDir dir;
  fs::path data = dir / "data";
};

}  // namespace

TEST(DataFolderDefault, FollowsTheEnvironment) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/xdg/data", "/home/ann", "/xdg/data/vantage"},
      {nullptr, "/home/ann", "/home/ann/.local/share/vantage"},
      {"", "/home/ann", "/home/ann/.local/share/vantage"},
      // A relative XDG_DATA_HOME is invalid and so ignored.
      {"relative/data", "/home/ann", "/home/ann/.local/share/vantage"},
  };
  for (auto& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(DataFolder::DefaultPath(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST_F(DataFolderTest, IsCreatedWhenMissing) {
  EXPECT_FALSE(fs::exists(data));
  // Asking for the path is what makes the folder; the line before shows it was not there yet.
  EXPECT_EQ(DataFolder::Path(), data);
  EXPECT_TRUE(fs::is_directory(data));

  // The default place too, once the override is gone.
  ScopedEnv xdg("XDG_DATA_HOME", (dir / "xdg").c_str());
  DataFolder::SetPath({});
  EXPECT_EQ(DataFolder::Path(), dir / "xdg" / "vantage");
  EXPECT_TRUE(fs::is_directory(dir / "xdg" / "vantage"));
}

TEST_F(DataFolderTest, TextRoundTripsAndReplacesWholeFiles) {
  // Settings.json is written twice, the second time shorter. Writing the 5 bytes of "short" over
  // the old 10 without truncating would leave short":60} behind. The explicit length 4 keeps the
  // bytes after the leading NUL, which would otherwise end the string at once.
  const std::pair<const char*, std::string> writes[] = {
      {"Settings.json", R"({"FOV":60})"},
      {"Resources/Camera/Orbit.json", "nested folders are made"},
      {"Settings.json", "short"},
      {"empty.txt", ""},
      {"bytes.bin", std::string("\0\xff\n\r", 4)},
  };
  for (auto& [path, text] : writes) {
    ASSERT_TRUE(DataFolder::WriteText(path, text)) << path;
    // For empty.txt this also separates an empty string from nullopt, which stands for no file.
    EXPECT_EQ(DataFolder::ReadText(path), text) << path;
    EXPECT_TRUE(DataFolder::Exists(path));
  }
  EXPECT_EQ(DataFolder::ReadText("Settings.json"), "short");
  // No temporary file is left behind.
  EXPECT_EQ(Names(), (std::vector<std::string>{"data", "data/Resources", "data/Resources/Camera",
                                               "data/Resources/Camera/Orbit.json", "data/Settings.json",
                                               "data/bytes.bin", "data/empty.txt"}));
}

TEST_F(DataFolderTest, AMissingFileReadsAsNothingWithoutAnError) {
  LogCapture capture;
  EXPECT_EQ(DataFolder::ReadText("absent.json"), std::nullopt);
  EXPECT_FALSE(DataFolder::Exists("absent.json"));
  EXPECT_EQ(capture.Count(LogLevel::Error), 0);
}

// What stands in a file's place decides whether the read answers at once: a FIFO must not block
// the start, and a file past its cap is refused before it is read into memory.
TEST_F(DataFolderTest, OnlyRegularFilesWithinTheCapAreRead) {
  // Creates the data folder as well, which mkfifo needs because no DataFolder call has made it
  // yet.
  fs::create_directories(data / "dir.json");
  ASSERT_EQ(::mkfifo((data / "fifo.json").c_str(), 0600), 0);
  // At 2000 bytes the file is refused with a cap of 1999 and read with a cap of 2000, so the cap
  // is inclusive.
  ASSERT_TRUE(DataFolder::WriteText("big.json", std::string(2000, 'x')));
  ASSERT_TRUE(DataFolder::WriteText("small.json", "{}"));
  struct Case {
    const char* name;
    std::uint64_t cap;
    bool read;
    const char* error;
  };
  for (const Case& c : {Case{"dir.json", kDefaultReadCap, false, "it is not a regular file"},
                        Case{"fifo.json", kDefaultReadCap, false, "it is not a regular file"},
                        Case{"big.json", 1999, false, "it is larger than the 1999-byte cap for such a file"},
                        Case{"big.json", 2000, true, ""}, Case{"small.json", kDefaultReadCap, true, ""}}) {
    std::string error;
    // ReadWholeFile gives the bare reason; ReadText puts "cannot read", the path and a colon in
    // front of it.
    auto text = ReadWholeFile(data / c.name, &error, c.cap);
    EXPECT_EQ(text.has_value(), c.read) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

// ReadText hands the reason to a caller that asks for it, so the caller logs one line with what it
// does instead; a caller that does not ask gets it logged.
TEST_F(DataFolderTest, ReadTextRefusesWithTheFileAndTheReasonInTheErrorOrTheLog) {
  ASSERT_TRUE(DataFolder::WriteText("ten.json", "0123456789"));
  ASSERT_EQ(::mkfifo((data / "fifo.json").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::uint64_t cap;
    std::optional<std::string> text;
    std::string reason;  // empty: no error
  };
  const Case cases[] = {
      {"ten.json", 10, "0123456789", ""},
      {"ten.json", 9, std::nullopt, "it is larger than the 9-byte cap for such a file"},
      {"fifo.json", kDefaultReadCap, std::nullopt, "it is not a regular file"},
      {"absent.json", 10, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string expected = c.reason.empty() ? "" : "cannot read " + (data / c.name).string() + ": " + c.reason;
    LogCapture capture;
    // The old text must be gone even after a successful read or a missing file, so a caller can
    // reuse one string.
    std::string error = "left over";
    EXPECT_EQ(DataFolder::ReadText(c.name, c.cap, &error), c.text);
    EXPECT_EQ(error, expected);
    // Checked between the two calls: the first passes an error string and must log nothing, so the
    // count of 1 below belongs to the second call alone.
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
    EXPECT_EQ(DataFolder::ReadText(c.name, c.cap), c.text);
    EXPECT_EQ(capture.Count(LogLevel::Error), c.reason.empty() ? 0 : 1);
    if (!c.reason.empty()) {
      EXPECT_TRUE(capture.Contains(LogLevel::Error, "DataFolder: " + expected));
    }
  }
}

TEST_F(DataFolderTest, PathsThatLeaveTheFolderAreRefused) {
  struct Case {
    std::string path;
    bool safe;
  };
  // The rule looks at whole path components: "..a" passes because it is a name, while
  // "sub/../a.txt" is refused although it would end up inside the folder. The explicit length 19
  // carries the text past the NUL, which a C string would cut down to "a".
  const Case cases[] = {
      {"a.txt", true},
      {"./a.txt", true},
      {"sub/dir/a.txt", true},
      {"..a", true},
      {"a..b/c", true},
      {"", false},
      {"..", false},
      {"../escape.txt", false},
      {"sub/../../escape.txt", false},
      {"sub/..", false},
      {"sub/../a.txt", false},
      {"/etc/passwd", false},
      {"//escape.txt", false},
      {std::string("a\0/../../escape.txt", 19), false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE("path \"" + c.path + "\"");
    EXPECT_EQ(DataFolder::IsSafeRelativePath(c.path), c.safe);
    if (c.safe) continue;
    // Starts after the IsSafeRelativePath call, so the three errors counted below are one each
    // from WriteText, ReadText and Resolve.
    LogCapture capture;
    EXPECT_FALSE(DataFolder::WriteText(c.path, "x"));
    EXPECT_EQ(DataFolder::ReadText(c.path), std::nullopt);
    EXPECT_TRUE(DataFolder::Resolve(c.path).empty());
    EXPECT_EQ(capture.Count(LogLevel::Error), 3);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "refused path"));
  }
  // The folder is dir/data, so "../escape.txt" would have landed here.
  EXPECT_FALSE(fs::exists(dir / "escape.txt"));
}

TEST_F(DataFolderTest, AFailedWriteIsReportedAndLeavesNoTrace) {
  ASSERT_TRUE(DataFolder::WriteText("file", "old"));
  LogCapture capture;
  // A file stands where a folder would have to be.
  EXPECT_FALSE(DataFolder::WriteText("file/child.txt", "new"));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "cannot write"));
  EXPECT_EQ(DataFolder::ReadText("file"), "old");
  EXPECT_EQ(Names(), (std::vector<std::string>{"data", "data/file"}));
}

// A child rewrites one file in a loop and is killed at a random point: the file must always be one
// whole version, never a mix or a truncation.
TEST_F(DataFolderTest, AWriterKilledMidWayLeavesTheOldFileOrTheNew) {
  // Number, length and letter all follow from n, so a mix of two versions cannot equal either one.
  // Version 27 is "27", a newline and 200027 times 'b'.
  auto version = [](int n) { return std::to_string(n) + "\n" + std::string(200000 + n % 1000, char('a' + n % 26)); };
  ASSERT_TRUE(DataFolder::WriteText("state.txt", version(0)));
  int reported = 0;
  // A loaded machine may kill every early child before its first write; later rounds wait longer.
  for (int round = 0; round < 5 || (reported == 0 && round < 30); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<int> reports;
    ASSERT_NO_FATAL_FAILURE(RunAndKill(
        10000 + 10000 * round,
        [&](auto report) {
          // Goes on from the version in the file and ends only by the kill or a failed write. The
          // report follows the write, so a reported version is already in place.
          for (int n = reported + 1;; ++n) {
            if (!DataFolder::WriteText("state.txt", version(n))) _exit(3);
            report(n);
          }
        },
        reports));
    int last = reports.empty() ? reported : reports.back();

    auto text = DataFolder::ReadText("state.txt");
    ASSERT_TRUE(text);
    int n = std::stoi(text->substr(0, text->find('\n')));
    EXPECT_GE(n, last);
    // With 41 reported, a kill after writing 42 but before reporting it leaves 42 in the file.
    EXPECT_LE(n, last + 1);
    EXPECT_EQ(*text, version(n));
    // Takes the version found, not the last one reported, so the next child's numbers and bounds
    // start from what the file holds.
    reported = n;
  }
  EXPECT_GT(reported, 0);
}
