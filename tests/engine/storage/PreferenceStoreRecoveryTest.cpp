// What the store does with a file it cannot trust, and with a writer killed mid-way.
#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/PreferenceStore.h"
#include "tests/support/KilledChild.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <set>

using namespace Engine;
using TestSupport::RunAndKill;
using TestSupport::TempDir;
namespace fs = std::filesystem;

namespace {

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ReadBytes(const fs::path& file) { return ReadWholeFile(file).value_or("<missing>"); }

void RawSql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// A real store with enough rows for several pages, whose tree pages are then overwritten.
void MakeStoreWithDamagedPages(const fs::path& file) {
  {
    auto store = PreferenceStore::Open(file);
    for (int i = 0; i < 400; ++i) store->SetString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
    ASSERT_TRUE(store->Save());
  }
  std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(4096 * 2);
  std::string garbage(4096 * 3, '\x5a');
  f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

std::vector<fs::path> AsideFiles(const fs::path& folder) {
  std::vector<fs::path> found;
  std::regex name(R"(prefs\.sqlite\.corrupt-\d{8}-\d{6}(-\d+)?)");
  for (auto& entry : fs::directory_iterator(folder))
    if (std::regex_match(entry.path().filename().string(), name)) found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

struct BadFile {
  const char* name;
  std::function<void(const fs::path&)> make;
};

}  // namespace

TEST(PreferenceStoreRecovery, AFileThatFailsItsCheckIsMovedAsideAndReported) {
  const BadFile cases[] = {
      {"text, not a database", [](const fs::path& f) { WriteBytes(f, "this is not a database\n"); }},
      {"a database header with garbage after it",
       [](const fs::path& f) { WriteBytes(f, std::string("SQLite format 3\0", 16) + std::string(8192, '\x11')); }},
      {"a store with damaged pages", MakeStoreWithDamagedPages},
      {"a database with a foreign prefs table",
       [](const fs::path& f) { RawSql(f, "CREATE TABLE prefs(name TEXT); INSERT INTO prefs VALUES('x');"); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::path file = dir / "prefs.sqlite";
    c.make(file);
    std::string original = ReadBytes(file);

    LogCapture capture;
    auto store = PreferenceStore::Open(file);
    ASSERT_FALSE(store->IsInMemory());
    EXPECT_EQ(store->Count(), 0u);

    auto aside = AsideFiles(dir.Path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(ReadBytes(aside[0]) == original) << "the file moved aside is not the original";
    EXPECT_TRUE(capture.Contains(LogLevel::Error, file.string() + " failed its integrity check"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "moved it to " + aside[0].string()));

    // The fresh store is a working one.
    store->SetInt("fresh", 1);
    ASSERT_TRUE(store->Save());
    store.reset();
    EXPECT_EQ(PreferenceStore::Open(file)->GetInt("fresh"), 1);
  }
}

TEST(PreferenceStoreRecovery, EachBadFileKeepsItsOwnAsideName) {
  TempDir dir;
  fs::path file = dir / "prefs.sqlite";
  LogCapture capture;
  for (int i = 0; i < 3; ++i) {
    WriteBytes(file, "garbage " + std::to_string(i));
    PreferenceStore::Open(file);
  }
  auto aside = AsideFiles(dir.Path());
  ASSERT_EQ(aside.size(), 3u);
  std::set<std::string> contents;
  for (auto& f : aside) contents.insert(ReadBytes(f));
  EXPECT_EQ(contents, (std::set<std::string>{"garbage 0", "garbage 1", "garbage 2"}));
}

TEST(PreferenceStoreRecovery, AnEmptyFileIsAnEmptyStoreNotACorruptOne) {
  TempDir dir;
  fs::path file = dir / "prefs.sqlite";
  WriteBytes(file, "");
  LogCapture capture;
  auto store = PreferenceStore::Open(file);
  EXPECT_FALSE(store->IsInMemory());
  EXPECT_EQ(capture.Count(LogLevel::Error), 0);
  EXPECT_TRUE(AsideFiles(dir.Path()).empty());
}

TEST(PreferenceStoreRecovery, AFileThatCannotBeOpenedLeavesAStoreInMemory) {
  TempDir dir;
  WriteBytes(dir / "not-a-folder", "x");
  fs::path file = dir / "not-a-folder" / "prefs.sqlite";
  LogCapture capture;
  auto store = PreferenceStore::Open(file);
  EXPECT_TRUE(store->IsInMemory());
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "cannot open " + file.string()));
  // Changes stay in memory, and the store does not claim to have saved them.
  store->SetInt("a", 2);
  EXPECT_FALSE(store->CanSave());
  EXPECT_FALSE(store->Save());
  EXPECT_TRUE(store->HasUnsavedChanges());
  EXPECT_EQ(store->GetInt("a"), 2);
  EXPECT_EQ(ReadBytes(dir / "not-a-folder"), "x");
}

// SQLite opens the store and its companions by name: a FIFO there would hold the start up for good
// (or swallow a save), so neither access mode goes near it, nor near a store past its cap. The
// file is left as it is, and the run keeps its preferences in memory.
TEST(PreferenceStoreRecovery, AFileThatIsNoRegularFileOrTooBigLeavesAStoreInMemory) {
  struct Case {
    const char* name;
    const char* suffix;  // of the file that is made odd
    void (*make)(const fs::path& file);
    const char* reason;
  };
  const Case cases[] = {
      {"a FIFO as the store", "", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
       "is not a regular file"},
      {"a FIFO as its log", "-wal", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
       "is not a regular file"},
      {"a folder as its index", "-shm", [](const fs::path& f) { fs::create_directory(f); }, "is not a regular file"},
      {"a store over the cap", "",
       [](const fs::path& f) {
         WriteBytes(f, "");
         fs::resize_file(f, PreferenceStore::MaxFileBytes + 1);
       },
       "is larger than the 67108864-byte cap for such a file"},
  };
  for (const Case& c : cases) {
    for (auto access : {PreferenceStore::Access::ReadWrite, PreferenceStore::Access::ReadOnly}) {
      SCOPED_TRACE(std::string(c.name) + (access == PreferenceStore::Access::ReadOnly ? ", read-only" : ""));
      TempDir dir;
      const fs::path file = dir / "prefs.sqlite";
      fs::path odd = file;
      odd += c.suffix;
      c.make(odd);
      LogCapture capture;
      auto store = PreferenceStore::Open(file, access);
      EXPECT_TRUE(store->IsInMemory());
      EXPECT_EQ(capture.Count(LogLevel::Error), 1);
      EXPECT_TRUE(capture.Contains(LogLevel::Error, "PreferenceStore: cannot open " + file.string() + " (" +
                                                        odd.string() + " " + c.reason +
                                                        "); preferences are kept in memory only for this run"));
      store->SetInt("a", 2);
      EXPECT_FALSE(store->Save());
      EXPECT_EQ(store->GetInt("a"), 2);
      // Nothing was moved aside or made beside it.
      std::set<std::string> names;
      for (const auto& e : fs::directory_iterator(dir.Path())) names.insert(e.path().filename().string());
      EXPECT_EQ(names, std::set<std::string>{odd.filename().string()});
    }
  }
}

// A child writes and saves in a loop and reports each saved counter through a pipe; it is killed
// at a random point. Every reported save must be in the file, and the values saved together must
// be found together.
TEST(PreferenceStoreRecovery, AStoreKilledBetweenWritesKeepsEverySavedValue) {
  TempDir dir;
  fs::path file = dir / "prefs.sqlite";
  int reportedSaves = 0;
  int counterBefore = 0;
  // A loaded machine may kill every early child before its first save; later rounds wait longer.
  for (int round = 0; round < 6 || (reportedSaves == 0 && round < 30); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<int> reports;
    ASSERT_NO_FATAL_FAILURE(RunAndKill(
        15000 + 12000 * round,
        [&](auto report) {
          auto store = PreferenceStore::Open(file);
          int counter = store->GetInt("counter");
          for (;;) {
            ++counter;
            store->SetInt("counter", counter);
            store->SetString("text", std::to_string(counter));
            store->SetFloat("half", static_cast<float>(counter) / 2);
            store->SetString("churn" + std::to_string(counter % 40), std::string(300 + counter % 700, 'c'));
            if (counter % 7 == 0) store->DeleteKey("churn" + std::to_string((counter + 20) % 40));
            if (!store->Save()) _exit(3);
            report(counter);
          }
        },
        reports));
    reportedSaves += static_cast<int>(reports.size());
    // A child that managed no save in its time (a slow, busy machine) leaves the last round's value.
    int lastReported = reports.empty() ? counterBefore : reports.back();

    LogCapture capture(LogLevel::Warning);
    auto store = PreferenceStore::Open(file);
    EXPECT_FALSE(store->IsInMemory());
    EXPECT_EQ(capture.Entries().size(), 0u) << capture.Entries()[0].text;
    int counter = store->GetInt("counter");
    // It may also hold the save that was on disk when the kill came before its report.
    EXPECT_GE(counter, lastReported);
    EXPECT_LE(counter, lastReported + 1);
    EXPECT_EQ(store->GetString("text", "none"), counter == 0 ? "none" : std::to_string(counter));
    EXPECT_EQ(store->GetFloat("half"), static_cast<float>(counter) / 2);
    counterBefore = counter;
  }
  EXPECT_GT(reportedSaves, 0);
  EXPECT_TRUE(AsideFiles(dir.Path()).empty());
}
