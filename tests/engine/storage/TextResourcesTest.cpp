/*
 * Checks how TextResources turns a relative content path into text, using temporary folders that
 * environment variables name as content roots. A lookup tries the content folder first and the
 * build content folder second. The tests separate three outcomes: a missing file gives nullopt
 * without an error, a path that leaves the root is refused with a logged error, and an unreadable
 * entry is refused with its reason. Each test writes its files and sets the variables before it
 * loads anything.
 */
#include "engine/storage/TextResources.h"

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

using namespace Engine;
using TestSupport::ScopedEnv;
using TestSupport::TempDir;
namespace fs = std::filesystem;

TEST(TextResources, LoadsFromTheContentFolderNamedByTheEnvironment) {
  TempDir content;
  ScopedEnv env("VANTAGE_CONTENT_DIR", content.Path().c_str());
  EXPECT_EQ(TextResources::ContentRoot(), content.Path());
  ASSERT_TRUE(WriteFileAtomically(content.Path() / "x.json", "{}"));
  fs::create_directories(content / "data");
  ASSERT_TRUE(WriteFileAtomically(content / "data" / "roads.json", R"([{"id":1}])"));

  LogCapture capture;
  EXPECT_EQ(TextResources::Load("data/roads.json"), R"([{"id":1}])");
  EXPECT_EQ(TextResources::Load("x.json"), "{}");
  EXPECT_EQ(TextResources::Load("data/missing.json"), std::nullopt);
  // A missing file is an ordinary answer, so it must not be logged as an error the way a refused
  // path is.
  EXPECT_EQ(capture.Count(LogLevel::Error), 0);
}

TEST(TextResources, RefusesPathsThatLeaveTheContentFolder) {
  TempDir dir;
  fs::create_directories(dir / "content");
  // The file exists just outside the root, so nullopt for the climbing paths cannot be explained
  // by a missing file.
  ASSERT_TRUE(WriteFileAtomically(dir / "secret.txt", "secret"));
  ScopedEnv env("VANTAGE_CONTENT_DIR", (dir / "content").c_str());
  // In the second path the first ".." only cancels "data" and the next one leaves the root, so
  // looking at the first component is not enough.
  for (const char* path : {"../secret.txt", "data/../../secret.txt", "/etc/hostname", ""}) {
    SCOPED_TRACE(path);
    LogCapture capture;
    EXPECT_EQ(TextResources::Load(path), std::nullopt);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "TextResources: refused path"));
  }
}

TEST(TextResources, FindsTheProjectContentWithoutTheEnvironment) {
  ScopedEnv env("VANTAGE_CONTENT_DIR", nullptr);
  const char* source = std::getenv("VANTAGE_SOURCE_DIR");
  if (!source) GTEST_SKIP() << "VANTAGE_SOURCE_DIR is set by ctest";
  std::error_code ec;
  // Compares the folders themselves and not their spelling, so a symlink or a relative form still
  // matches. With the error code, a missing folder gives false and a message instead of an
  // exception.
  EXPECT_TRUE(fs::equivalent(TextResources::ContentRoot(), fs::path(source) / "content", ec)) << ec.message();
}

TEST(TextResources, SearchesTheBuildContentFolderAfterTheContentFolder) {
  TempDir dir;
  fs::create_directories(dir / "content" / "audio");
  fs::create_directories(dir / "built" / "audio");
  ScopedEnv content("VANTAGE_CONTENT_DIR", (dir / "content").c_str());
  ScopedEnv built("VANTAGE_BUILD_CONTENT_DIR", (dir / "built").c_str());
  ASSERT_TRUE(WriteFileAtomically(dir / "content" / "audio" / "both.wav", "source"));
  ASSERT_TRUE(WriteFileAtomically(dir / "built" / "audio" / "both.wav", "built"));
  ASSERT_TRUE(WriteFileAtomically(dir / "built" / "audio" / "baked.wav", "baked"));

  EXPECT_EQ(TextResources::ContentRoots().size(), 2u);
  // The file exists in both roots with different text, so the result shows which root is searched
  // first.
  EXPECT_EQ(TextResources::Load("audio/both.wav"), "source");
  EXPECT_EQ(TextResources::Load("audio/baked.wav"), "baked");
  EXPECT_EQ(TextResources::Locate("audio/baked.wav"), dir / "built" / "audio" / "baked.wav");
  EXPECT_EQ(TextResources::Locate("audio/none.wav"), std::nullopt);
  LogCapture capture;
  // Resolved from the content folder, this names a file that exists in the second root. It is
  // refused all the same, because the path climbs out.
  EXPECT_EQ(TextResources::Locate("../built/audio/baked.wav"), std::nullopt);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "TextResources: refused path"));
}

// Whatever stands at a content path is what is read: a FIFO or a folder there is refused with its
// reason rather than passed over for another root's file, and a file past its cap is refused.
TEST(TextResources, LoadRefusesWhatCannotBeReadWithTheFileAndTheReason) {
  TempDir dir;
  fs::create_directories(dir / "content" / "data");
  fs::create_directories(dir / "built" / "data");
  ScopedEnv content("VANTAGE_CONTENT_DIR", (dir / "content").c_str());
  ScopedEnv built("VANTAGE_BUILD_CONTENT_DIR", (dir / "built").c_str());
  // Opening a FIFO for reading normally blocks until a writer appears, so a loader that simply
  // opened it would hang this test.
  ASSERT_EQ(::mkfifo((dir / "content" / "data" / "fifo.json").c_str(), 0600), 0);
  fs::create_directories(dir / "content" / "data" / "folder.json");
  ASSERT_TRUE(WriteFileAtomically(dir / "content" / "data" / "ten.json", "0123456789"));
  // Gives the second root a readable file under each name, so falling through to it would return
  // "built" and fail the case.
  for (const char* name : {"fifo.json", "folder.json", "ten.json"})
    ASSERT_TRUE(WriteFileAtomically(dir / "built" / "data" / name, "built"));
  struct Case {
    const char* name;
    std::uint64_t cap;
    std::optional<std::string> text;
    std::string reason;
  };
  // The ten-byte file is refused at a cap of 9 and read at a cap of 10, so the cap is the largest
  // size allowed.
  const Case cases[] = {
      {"fifo.json", kDefaultReadCap, std::nullopt, "it is not a regular file"},
      {"folder.json", kDefaultReadCap, std::nullopt, "it is not a regular file"},
      {"ten.json", 9, std::nullopt, "it is larger than the 9-byte cap for such a file"},
      {"ten.json", 10, "0123456789", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = std::string("data/") + c.name;
    const std::string expected =
        c.reason.empty() ? "" : "cannot read " + (dir / "content" / "data" / c.name).string() + ": " + c.reason;
    LogCapture capture;
    std::string error;
    // With an error string the reason goes to the caller and nothing is logged. The same load
    // without one logs a single error on failure.
    EXPECT_EQ(TextResources::Load(path, c.cap, &error), c.text);
    EXPECT_EQ(error, expected);
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
    EXPECT_EQ(TextResources::Load(path, c.cap), c.text);
    EXPECT_EQ(capture.Count(LogLevel::Error), c.reason.empty() ? 0 : 1);
  }
}
