// Two writers on one file, the data folder's lock, and files that can be read but not written.
#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/FolderLock.h"
#include "engine/storage/PreferenceStore.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

using namespace Engine;
using TestSupport::TempDir;
namespace fs = std::filesystem;

namespace {

// Another connection that takes the file's write lock and keeps it until Release.
class WriteLockHolder {
 public:
  // BEGIN IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write and
  // block nobody here.
  explicit WriteLockHolder(const fs::path& file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~WriteLockHolder() {
    // After an explicit Release there is no transaction left, so this second ROLLBACK fails
    // without effect and its result is ignored.
    Release();
    sqlite3_close(db_);
  }
  void Release() { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

 private:
  sqlite3* db_ = nullptr;
};

// After a failed save the store does not try again until the interval has passed; the extra 10 ms
// keep the next try clear of that edge.
void WaitForRetry() { std::this_thread::sleep_for(std::chrono::milliseconds(PreferenceStore::RetryIntervalMs + 10)); }

// The placeholder lets a file that cannot be read be compared like any other: equal to another
// missing one, different from real contents.
std::string FileBytes(const fs::path& file) { return ReadWholeFile(file).value_or("<missing>"); }

// A store of a few values, saved and closed, in `file`.
void MakeStore(const fs::path& file) {
  // The store closes when the function returns, so callers start with no connection of their own
  // on the file.
  auto store = PreferenceStore::Open(file);
  store->SetInt("level", 12);
  store->SetString("name", "Ada");
  store->SetFloat("volume", 0.5f);
  ASSERT_TRUE(store->Save());
}

// Returns an empty string on success and a message otherwise, the same convention as the callbacks
// given to RunWithPrivateMounts, which can pass the result straight on. The value 0.5 is exact in
// binary, so comparing floats with != works.
std::string CheckStoredValues(const PreferenceStore& store) {
  if (store.GetInt("level") != 12 || store.GetString("name") != "Ada" || store.GetFloat("volume") != 0.5f)
    return "the stored values were not read back";
  return {};
}

}  // namespace

TEST(PreferenceStoreSharing, AFailedCommitKeepsItsKeysPendingAndNeverRevertsAnotherWriter) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite";
  LogCapture log;
  // Opening by path does not go through the folder lock, so both stores can write.
  // OpenInDataFolder would make the second one read-only.
  auto a = PreferenceStore::Open(file);
  auto b = PreferenceStore::Open(file);
  // Saved here, so "shared" is no longer pending in a when the later save fails; k1 is then the
  // one key still to be written.
  a->SetInt("shared", 1);
  ASSERT_TRUE(a->Save());

  {
    WriteLockHolder holder(file);
    a->SetInt("k1", 1);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(a->Save());
    // The wait is bounded: a frame is not frozen for the whole busy timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_TRUE(a->HasFailedSave());
    EXPECT_TRUE(a->HasUnsavedChanges());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "stay pending and are saved again later"));
    holder.Release();
    // Within the retry interval a save does not even try.
    EXPECT_FALSE(a->Save());
  }

  b->SetInt("k2", 2);
  // Changes the key behind a's back while a still waits with its failed save.
  b->SetInt("shared", 2);
  ASSERT_TRUE(b->Save());

  WaitForRetry();
  // Must write k1 alone. Writing everything a has in memory would put "shared" back from 2 to 1.
  EXPECT_TRUE(a->Save());
  EXPECT_FALSE(a->HasFailedSave());
  EXPECT_FALSE(a->HasUnsavedChanges());
  // Counts one failed try although Save returned false twice: the call inside the retry interval
  // made no attempt.
  EXPECT_TRUE(log.Contains(LogLevel::Info, "again (failed tries before: 1)"));

  // A new store reads the file itself, not what a or b hold in memory.
  auto c = PreferenceStore::Open(file);
  EXPECT_EQ(c->GetInt("k1"), 1);
  EXPECT_EQ(c->GetInt("k2"), 2);
  EXPECT_EQ(c->GetInt("shared"), 2);
}

TEST(PreferenceStoreSharing, DeletionsAndDeleteAllTouchOnlyTheKeysThisStoreKnows) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite";
  auto a = PreferenceStore::Open(file);
  a->SetInt("x", 1);
  a->SetInt("y", 2);
  ASSERT_TRUE(a->Save());
  // Opened after a's save, and its own key is added later, so a has never seen fromB.
  auto b = PreferenceStore::Open(file);
  b->SetInt("fromB", 3);
  ASSERT_TRUE(b->Save());
  a->DeleteKey("x");
  ASSERT_TRUE(a->Save());
  // Removes y, the key a still has. Emptying the whole table would also take fromB, which the
  // final count of 1 rules out.
  a->DeleteAll();
  ASSERT_TRUE(a->Save());
  auto c = PreferenceStore::Open(file);
  EXPECT_EQ(c->Count(), 1u);
  EXPECT_EQ(c->GetInt("fromB"), 3);
}

TEST(PreferenceStoreSharing, TheFrameRetryWritesAFailedSaveOnceTheLockIsGone) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite";
  LogCapture log;
  auto a = PreferenceStore::Open(file);
  {
    WriteLockHolder holder(file);
    a->SetInt("k", 5);
    EXPECT_FALSE(a->Save());
    a->RetryFailedSave();  // too early, and still locked
    EXPECT_TRUE(a->HasFailedSave());
  }
  WaitForRetry();
  // The holder's destructor has freed the lock by now and the interval has passed, so this try can
  // succeed without another call to Save.
  a->RetryFailedSave();
  EXPECT_FALSE(a->HasFailedSave());
  EXPECT_EQ(PreferenceStore::Open(file)->GetInt("k"), 5);
  // One error for the run of failures, not one per try.
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST(PreferenceStoreSharing, ASecondOpenerOfTheDataFolderGetsAReadOnlyStore) {
  TempDir dir;
  DataFolder::SetPath(dir.Path());
  LogCapture log;
  auto first = PreferenceStore::OpenInDataFolder();
  ASSERT_FALSE(first->IsReadOnly());
  first->SetInt("launches", 4);
  first->SetString("name", "Ada");
  ASSERT_TRUE(first->Save());

  const fs::path file = dir / PreferenceStore::DefaultFileName;
  // In WAL mode a commit goes to the -wal file first, so both files are compared to show that the
  // second store wrote nothing. The first store stays open meanwhile, since closing it could move
  // the log into the main file.
  const std::string mainBefore = FileBytes(file);
  const std::string walBefore = FileBytes(file.string() + "-wal");
  {
    auto second = PreferenceStore::OpenInDataFolder();
    EXPECT_TRUE(second->IsReadOnly());
    EXPECT_FALSE(second->IsInMemory());
    EXPECT_FALSE(second->CanSave());
    EXPECT_EQ(second->GetInt("launches"), 4);
    EXPECT_EQ(second->GetString("name"), "Ada");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "another game is using the data folder " + dir.Path().string()));
    // A read-only store still accepts changes: they are readable for the run, Save refuses them,
    // and quitting does not write them either.
    second->SetInt("launches", 5);
    second->SetInt("fromSecond", 1);
    EXPECT_FALSE(second->Save());
    second->OnApplicationQuit();
    EXPECT_TRUE(second->HasUnsavedChanges());
    EXPECT_EQ(second->GetInt("launches"), 5);  // kept in memory for the run
  }
  EXPECT_EQ(FileBytes(file), mainBefore);
  EXPECT_EQ(FileBytes(file.string() + "-wal"), walBefore);

  // The lock goes with the first store; the next opener writes again.
  first.reset();
  auto third = PreferenceStore::OpenInDataFolder();
  EXPECT_FALSE(third->IsReadOnly());
  EXPECT_EQ(third->GetInt("launches"), 4);
  // Neither the second store's new key nor its launches value of 5 reached the file.
  EXPECT_FALSE(third->HasKey("fromSecond"));
  DataFolder::SetPath({});
}

TEST(FolderLock, IsHeldOnceAndFreedWithItsOwner) {
  TempDir dir;
  {
    FolderLock a(dir.Path());
    EXPECT_EQ(a.GetState(), FolderLock::State::Held);
    // The lock conflicts even between two owners in one process, which the test of a second opener
    // above relies on.
    FolderLock b(dir.Path());
    EXPECT_EQ(b.GetState(), FolderLock::State::HeldByAnother);
  }
  FolderLock c(dir.Path());
  EXPECT_EQ(c.GetState(), FolderLock::State::Held);
  // A folder that does not exist is Unavailable rather than HeldByAnother, so the two causes can
  // be told apart.
  FolderLock missing(dir / "no" / "such" / "folder");
  EXPECT_EQ(missing.GetState(), FolderLock::State::Unavailable);
  EXPECT_FALSE(missing.Error().empty());
}

// Something in the lock file's place that this game cannot lock may be what another game locks:
// the store beside it stays read-only, as for a second game, and the warning says why. Mode 000
// stops no open() for root, so that case only runs as another user; the others fail for anyone.
TEST(PreferenceStoreSharing, ALockFileThatCannotBeOpenedKeepsTheStoreReadOnly) {
  struct Case {
    const char* name;
    void (*make)(const fs::path& lock);
    const char* reason;
  };
  // Each make function puts something odd at the lock's path. The link points to its own name, so
  // following it never ends and open fails with the symbolic link error.
  const Case cases[] = {
      {"a file of mode 000",
       [](const fs::path& lock) {
         std::ofstream(lock) << "";
         ASSERT_EQ(::chmod(lock.c_str(), 0), 0);
       },
       "cannot be opened: Permission denied"},
      {"a link loop", [](const fs::path& lock) { fs::create_symlink(lock.filename(), lock); },
       "cannot be opened: Too many levels of symbolic links"},
      {"a folder", [](const fs::path& lock) { fs::create_directory(lock); }, "is not a regular file"},
      {"a FIFO", [](const fs::path& lock) { ASSERT_EQ(::mkfifo(lock.c_str(), 0444), 0); }, "is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string_view(c.name) == "a file of mode 000" && ::geteuid() == 0) continue;
    TempDir dir;
    MakeStore(dir / PreferenceStore::DefaultFileName);
    const fs::path lock = dir / FolderLock::FileName;
    c.make(lock);
    {
      // Reports HeldByAnother although no other owner exists. The scope ends the probe before the
      // store makes its own attempt.
      FolderLock probe(dir.Path());
      EXPECT_EQ(probe.GetState(), FolderLock::State::HeldByAnother);
      EXPECT_NE(probe.Error().find(c.reason), std::string::npos) << probe.Error();
    }
    DataFolder::SetPath(dir.Path());
    LogCapture log;
    auto store = PreferenceStore::OpenInDataFolder();
    EXPECT_TRUE(store->IsReadOnly());
    EXPECT_FALSE(store->CanSave());
    EXPECT_EQ(CheckStoredValues(*store), "");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "another game is using the data folder " + dir.Path().string()));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, c.reason));
    store->SetInt("level", 13);
    EXPECT_FALSE(store->Save());
    store.reset();
    // Reads the file through a new store: the old one held 13 in memory, and 12 shows that it was
    // not written.
    EXPECT_EQ(PreferenceStore::Open(dir / PreferenceStore::DefaultFileName, PreferenceStore::Access::ReadOnly)
                  ->GetInt("level"),
              12);
    DataFolder::SetPath({});
    std::error_code ec;
    // Gives the owner access again after mode 000. The overload with an error code is needed
    // because the link loop cannot be followed and would otherwise throw.
    fs::permissions(lock, fs::perms::owner_all, ec);
  }
}

TEST(PreferenceStoreSharing, AReadOnlyFolderGivesAReadOnlyStoreWithEveryValue) {
  TempDir dir;
  const fs::path file = dir / PreferenceStore::DefaultFileName;
  ASSERT_NO_FATAL_FAILURE(MakeStore(file));
  const std::string before = FileBytes(file);
  TestSupport::RunWithPrivateMounts([&]() -> std::string {
    if (auto failed = TestSupport::MountReadOnly(dir.Path()); !failed.empty()) return failed;
    // Opening for writing has to fail here. A read-only mount stops root as well, which permission
    // bits would not.
    if (::open((dir / "probe").c_str(), O_WRONLY | O_CREAT, 0644) >= 0) return "the folder is still writable";
    LogCapture log;
    DataFolder::SetPath(dir.Path());
    auto store = PreferenceStore::Open(file);
    if (!store->IsReadOnly()) return "the store is not read-only";
    if (auto failed = CheckStoredValues(*store); !failed.empty()) return failed;
    // Checked before OpenInDataFolder runs, so the single error comes from this one Open, which
    // asked for write access and fell back to reading.
    if (log.Count(LogLevel::Error) != 1 || !log.Contains(LogLevel::Error, "nothing will be saved this run"))
      return "no single message that nothing will be saved";
    store->SetInt("level", 13);
    if (store->Save() || store->GetInt("level") != 13) return "a change was not kept in memory only";
    // The application's path through the folder lock ends the same way.
    auto app = PreferenceStore::OpenInDataFolder();
    if (!app->IsReadOnly() || !CheckStoredValues(*app).empty()) return "OpenInDataFolder lost the values";
    return {};
  });
  // A skip raised inside the helper ends the helper, not this function, so the test has to return
  // by itself.
  if (IsSkipped()) return;
  EXPECT_EQ(FileBytes(file), before);
}

TEST(PreferenceStoreSharing, AFullDiskKeepsTheStoredValuesAndTheFailedChangesPending) {
  TempDir dir;
  TestSupport::RunWithPrivateMounts([&]() -> std::string {
    if (auto failed = TestSupport::MountSmallTmpfs(dir.Path(), 256 * 1024); !failed.empty()) return failed;
    const fs::path file = dir / "prefs.sqlite";
    MakeStore(file);
    // Writes 4096-byte blocks until the stream fails, then leaves the file there to hold the
    // space. Removing it makes room again.
    auto fill = [&] {
      std::ofstream filler(dir / "filler", std::ios::binary);
      std::string block(4096, 'f');
      while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {}
    };
    LogCapture log;
    // A run that starts on a full disk reads every value and writes nothing.
    fill();
    {
      auto late = PreferenceStore::Open(file);
      if (!late->IsReadOnly()) return "a store opened on a full disk is not read-only";
      if (!CheckStoredValues(*late).empty()) return "the full disk hid stored values";
      if (!log.Contains(LogLevel::Error, "nothing will be saved this run")) return "no message that nothing is saved";
    }
    fs::remove(dir / "filler");

    // The disk fills up while the game runs.
    auto store = PreferenceStore::Open(file);
    if (store->IsReadOnly()) return "the store is read-only while there is room";
    fill();
    // The 64 KiB value needs new space that the full disk cannot give. The small change to level
    // is saved with it, so it shows whether a failed save leaves part of itself behind.
    store->SetString("big", std::string(64 * 1024, 'b'));
    store->SetInt("level", 13);
    if (store->Save()) return "a save on a full disk claimed success";
    if (!store->HasUnsavedChanges()) return "the failed changes were dropped";
    // Asks a separate read-only store, because the first one would answer 13 from memory.
    if (PreferenceStore::Open(file, PreferenceStore::Access::ReadOnly)->GetInt("level") != 12)
      return "the failed save changed the file";

    // Room again: the pending changes are saved at the next try.
    fs::remove(dir / "filler");
    // The failed save started the retry interval; without the wait, Save would return false
    // despite the free space.
    WaitForRetry();
    if (!store->Save()) return "the retry after freeing space failed";
    store.reset();
    auto reopened = PreferenceStore::Open(file);
    if (reopened->GetInt("level") != 13 || reopened->GetString("big").size() != 64 * 1024 ||
        reopened->GetString("name") != "Ada")
      return "the values saved after the disk had room again are not all there";
    return {};
  });
}

// A -shm left behind by a run as another user (here root) cannot be written by the player.
TEST(PreferenceStoreSharing, AShmOfAnotherModeIsNamedInTheMessage) {
  // Changing owners with chown and switching to another user both need root.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to leave a -shm of another owner";
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite";
  ASSERT_NO_FATAL_FAILURE(MakeStore(file));
  const fs::path shm = file.string() + "-shm";
  {
    // Made after MakeStore has closed its store, because SQLite removes the -shm when the last
    // connection closes cleanly.
    std::ofstream out(shm, std::ios::binary);
    out << std::string(32768, '\0');
  }
  ASSERT_EQ(chmod(shm.c_str(), 0600), 0);
  const uid_t nobody = 65534;
  // The folder and the store go to the unprivileged user, which leaves the root-owned -shm as the
  // one file that user cannot open.
  ASSERT_EQ(chown(dir.Path().c_str(), nobody, nobody), 0);
  ASSERT_EQ(chown(file.c_str(), nobody, nobody), 0);
  const std::string before = FileBytes(file);
  TestSupport::RunWithPrivateMounts([&]() -> std::string {
    // The group has to change first: once the user is no longer root, setgid would be refused.
    if (setgid(nobody) != 0 || setuid(nobody) != 0) return "SKIP: cannot become an unprivileged user";
    LogCapture log;
    auto store = PreferenceStore::Open(file);
    if (!log.Contains(LogLevel::Error, shm.string() + " has mode 0600")) {
      // Collects every logged message, so a failure shows what was said instead of the expected
      // text.
      std::string all;
      for (auto& e : log.Entries()) all += e.text + "\n";
      return "the message does not name the -shm:\n" + all;
    }
    if (store->CanSave()) return "the store claims it can save";
    if (!store->IsReadOnly()) return "the store is not read-only";
    return CheckStoredValues(*store);
  });
  if (IsSkipped()) return;
  EXPECT_EQ(FileBytes(file), before);
}

// Games started at once on a fresh folder race to switch the new file to WAL; the losers must not
// warn that it is not in WAL when it is.
TEST(PreferenceStoreSharing, StoresOpenedAtOnceWarnOnlyWhenTheFileIsNotInWal) {
  for (int round = 0; round < 5; ++round) {
    TempDir dir;
    const fs::path file = dir / "prefs.sqlite";
    // A starting gate: nothing is written to it. A child's read returns at end of file, which
    // comes once every copy of the write end is closed.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 6; ++i) {
      pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // The child's inherited copy would keep the pipe open, and its own read would then wait
        // forever.
        close(gate[1]);
        char c;
        (void)!read(gate[0], &c, 1);  // all start when the parent closes the gate
        Log::SetConsole(false);
        LogCapture log(LogLevel::Warning);
        auto store = PreferenceStore::Open(file);
        store->SetInt("child" + std::to_string(i), i);
        // Six writers at once may find the lock taken; each tries again later, as in a game.
        bool saved = store->Save();
        for (int t = 0; t < 40 && !saved; ++t) {
          WaitForRetry();
          saved = store->Save();
        }
        // The first condition that holds picks the code, so a WAL warning hides the others. _exit
        // skips destructors and the test framework's cleanup inherited from the parent, so the
        // value must already have been saved by then.
        _exit(log.Contains("write-ahead log") ? 1 : store->IsInMemory() || store->IsReadOnly() ? 2 : saved ? 0 : 3);
      }
      children.push_back(child);
    }
    close(gate[0]);
    // Opens the gate, and so must come after the last fork; closed earlier, the first children
    // would run ahead of the rest.
    close(gate[1]);
    for (pid_t child : children) {
      int status = 0;
      waitpid(child, &status, 0);
      // A child killed by a signal has no exit code, so a crash is caught here and not read as one
      // of the codes below.
      EXPECT_TRUE(WIFEXITED(status)) << "round " << round;
      EXPECT_EQ(WEXITSTATUS(status), 0) << "round " << round
                                        << " (1: a WAL warning, 2: no writable store, 3: not saved)";
    }
    // Each child saved a key of its own, so six keys mean that no writer lost or overwrote
    // another's.
    EXPECT_EQ(PreferenceStore::Open(file)->Count(), 6u);
  }
}
