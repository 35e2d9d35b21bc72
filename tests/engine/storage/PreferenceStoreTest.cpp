/*
 * Tests PreferenceStore against SQLite files in a temporary folder, then in memory, and finally
 * through the static Prefs facade. Most file tests write through one store, let it go out of
 * scope, and read through a second store opened on the same path, so a value passes only if it
 * outlived the first store. Save is the commit point between the two, and changes left pending are
 * expected to vanish. Some tests also open the file with plain SQLite calls to see what an outside
 * reader sees. Tests that replace the current Prefs store put the former one back before they end.
 */
#include "engine/storage/PreferenceStore.h"

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

using namespace Engine;
using Kind = PreferenceStore::Kind;
using TestSupport::TempDir;

namespace {

// googletest builds a new fixture object for each test, so no test sees rows written by another.
// Within one test, every Open() reaches the same file.
class PreferenceStoreFile : public ::testing::Test {
 protected:
  std::unique_ptr<PreferenceStore> Open() {
    auto store = PreferenceStore::Open(file);
    // A store that lives in memory would pass many of the checks made within one scope without
    // touching the file, so each opening confirms that it is file-backed.
    EXPECT_FALSE(store->IsInMemory());
    return store;
  }

  // Rows that another connection sees: only what has been committed.
  int CommittedRows() {
    sqlite3* db = nullptr;
    // Read-only mode does not create a missing file, so this helper cannot bring into being the
    // database it is meant to inspect.
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    // Stays -1 when the query cannot be prepared or stepped, which keeps a failure distinct from
    // an existing table with 0 rows.
    int rows = -1;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW)
      rows = sqlite3_column_int(count, 0);
    // The statement has to go before the connection, because sqlite3_close refuses to close while
    // a statement is still open. Finalizing a null statement does nothing, so a failed prepare is
    // covered too.
    sqlite3_finalize(count);
    sqlite3_close(db);
    return rows;
  }

  // Must stay declared before file: members are initialized in declaration order, and the path is
  // built from this folder.
  TempDir dir;
  std::filesystem::path file = dir / "prefs.sqlite";
};

// Picks the typed setter from the alternative the variant holds, so a table of mixed values can be
// written in one loop. Anything that is neither int nor float has to be a string, or std::get
// throws.
void Set(PreferenceStore& store, const std::string& key, const PreferenceStore::Value& value) {
  if (auto* i = std::get_if<int>(&value))
    store.SetInt(key, *i);
  else if (auto* f = std::get_if<float>(&value))
    store.SetFloat(key, *f);
  else
    store.SetString(key, std::get<std::string>(value));
}

// Floats compare by bit pattern, so -0 and 0 differ.
bool SameValue(const PreferenceStore::Value& a, const PreferenceStore::Value& b) {
  // Comes first because std::get<float>(b) below would throw if b held another alternative.
  if (a.index() != b.index()) return false;
  if (auto* fa = std::get_if<float>(&a)) return std::memcmp(fa, &std::get<float>(b), sizeof(float)) == 0;
  return a == b;
}

// The caller names the kind to read, so the typed getter is chosen by what the test expects and
// not by what the store reports.
PreferenceStore::Value Get(const PreferenceStore& store, const std::string& key, Kind kind) {
  switch (kind) {
    case Kind::Int:
      return store.GetInt(key);
    case Kind::Float:
      return store.GetFloat(key);
    case Kind::String:
      return store.GetString(key);
  }
  return {};
}

struct Case {
  std::string key;
  PreferenceStore::Value value;
  Kind kind;
};

// Keys must be distinct, since the test compares the store's Count with the number of cases.
// Strings with embedded NULs pass an explicit length: "a\0b\0" with 4 keeps all four bytes, where
// the plain constructor would stop after "a". The long text is 1 << 20, or 1048576, bytes.
std::vector<Case> RoundTripCases() {
  return {
      {"QualityLevel", 7, Kind::Int},
      {"min", INT_MIN, Kind::Int},
      {"max", INT_MAX, Kind::Int},
      {"zero", 0, Kind::Int},
      {"SFX_VOLUME", 0.75f, Kind::Float},
      {"negativeZero", -0.0f, Kind::Float},
      {"denormal", std::numeric_limits<float>::denorm_min(), Kind::Float},
      {"largest", std::numeric_limits<float>::max(), Kind::Float},
      {"infinity", -std::numeric_limits<float>::infinity(), Kind::Float},
      {"VersionKey", std::string("1.2.3"), Kind::String},
      {"emptyText", std::string(), Kind::String},
      {"json", std::string(R"({"$content":7,"$type":"System.Int32"})"), Kind::String},
      {"unicode", std::string("h\xC3\xA9llo \xE2\x9C\x93"), Kind::String},
      {"withNul", std::string("a\0b\0", 4), Kind::String},
      {"notUtf8", std::string("\xFF\xFE\x80"), Kind::String},
      {"long", std::string(1 << 20, 'x'), Kind::String},
      // Keys are outside input: none of these may reach SQL as text.
      {"", 11, Kind::Int},
      {"'; DROP TABLE prefs; --", std::string("still here"), Kind::String},
      {std::string("key\0with nul", 12), 3.5f, Kind::Float},
      {"\xE2\x9C\x93 key", 5, Kind::Int},
  };
}

}  // namespace

TEST_F(PreferenceStoreFile, EveryKindRoundTripsAcrossAReopen) {
  auto cases = RoundTripCases();
  {
    auto store = Open();
    for (auto& c : cases) Set(*store, c.key, c.value);
    // NaN stays out of the table because it is checked with isnan alone, while the table's floats
    // must come back with the same bits.
    store->SetFloat("nan", std::nanf(""));
    EXPECT_TRUE(store->Save());
  }
  auto store = Open();
  EXPECT_EQ(store->Count(), cases.size() + 1);
  for (auto& c : cases) {
    SCOPED_TRACE("key " + c.key);
    EXPECT_TRUE(store->HasKey(c.key));
    EXPECT_EQ(store->KindOf(c.key), c.kind);
    EXPECT_TRUE(SameValue(Get(*store, c.key, c.kind), c.value));
  }
  EXPECT_TRUE(std::isnan(store->GetFloat("nan")));
}

TEST_F(PreferenceStoreFile, SettingAnotherKindReplacesTheValue) {
  // The key field is unused here; each value is written under "k". Three kinds paired with each
  // other give nine combinations, and the loop skips the three that keep the kind.
  const Case values[] = {{"", 5, Kind::Int}, {"", 2.5f, Kind::Float}, {"", std::string("five"), Kind::String}};
  for (auto& before : values) {
    for (auto& after : values) {
      if (before.kind == after.kind) continue;
      SCOPED_TRACE("from kind " + std::to_string(int(before.kind)) + " to " + std::to_string(int(after.kind)));
      {
        auto store = Open();
        // All pairs share one file, so the row left by the previous pair has to be cleared first.
        store->DeleteAll();
        Set(*store, "k", before.value);
        // Saving in between makes the second Set replace a row that is already committed, not one
        // still pending in the same transaction.
        ASSERT_TRUE(store->Save());
        Set(*store, "k", after.value);
        ASSERT_TRUE(store->Save());
      }
      auto store = Open();
      EXPECT_EQ(store->Count(), 1u);
      EXPECT_EQ(store->KindOf("k"), after.kind);
      EXPECT_TRUE(SameValue(Get(*store, "k", after.kind), after.value));
      // The old kind's getter no longer finds anything and gives its default.
      switch (before.kind) {
        case Kind::Int:
          EXPECT_EQ(store->GetInt("k", -1), -1);
          break;
        case Kind::Float:
          EXPECT_EQ(store->GetFloat("k", -1.0f), -1.0f);
          break;
        case Kind::String:
          EXPECT_EQ(store->GetString("k", "default"), "default");
          break;
      }
    }
  }
}

TEST_F(PreferenceStoreFile, MissingKeysGiveTheDefaults) {
  auto store = Open();
  EXPECT_FALSE(store->HasKey("absent"));
  EXPECT_EQ(store->KindOf("absent"), std::nullopt);
  EXPECT_EQ(store->GetInt("absent", 9), 9);
  EXPECT_EQ(store->GetFloat("absent", 1.5f), 1.5f);
  EXPECT_EQ(store->GetString("absent", "d"), "d");
  EXPECT_EQ(store->GetString("absent"), "");
}

TEST_F(PreferenceStoreFile, DeletionsReachTheFileWithTheNextSave) {
  {
    auto store = Open();
    store->SetInt("a", 1);
    store->SetFloat("b", 2);
    store->SetString("c", "3");
    ASSERT_TRUE(store->Save());
    store->DeleteKey("b");
    // Deleting an absent key must do no harm: the Save that follows still has to succeed and write
    // out the deletion of "b".
    store->DeleteKey("never there");
    ASSERT_TRUE(store->Save());
  }
  {
    auto store = Open();
    EXPECT_TRUE(store->HasKey("a"));
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_TRUE(store->HasKey("c"));
    // Values set after a DeleteAll in the same transaction are the only ones left.
    store->DeleteAll();
    // The store's own view changes at once, before the deletion is saved.
    EXPECT_EQ(store->Count(), 0u);
    store->SetInt("d", 4);
    ASSERT_TRUE(store->Save());
  }
  auto store = Open();
  EXPECT_EQ(store->Count(), 1u);
  EXPECT_EQ(store->GetInt("d"), 4);
}

TEST_F(PreferenceStoreFile, UnsavedChangesAreGoneAfterAReopenSavedOnesStay) {
  {
    auto store = Open();
    store->SetInt("saved", 1);
    store->SetString("kept", "yes");
    ASSERT_TRUE(store->Save());
    EXPECT_FALSE(store->HasUnsavedChanges());
    store->SetInt("saved", 2);
    store->SetInt("unsaved", 3);
    store->DeleteKey("kept");
    EXPECT_TRUE(store->HasUnsavedChanges());
  }
  {
    auto store = Open();
    EXPECT_EQ(store->GetInt("saved"), 1);
    EXPECT_FALSE(store->HasKey("unsaved"));
    EXPECT_EQ(store->GetString("kept"), "yes");
    // Left unsaved on purpose. The two rows counted below, "saved" and "kept", show that closing
    // the store drops even a pending DeleteAll.
    store->DeleteAll();
  }
  auto store = Open();
  EXPECT_EQ(store->Count(), 2u);
}

TEST_F(PreferenceStoreFile, ChangesBeforeASaveAreInvisibleToOtherReaders) {
  auto store = Open();
  for (int i = 0; i < 10; ++i) store->SetInt("k" + std::to_string(i), i);
  // Expecting 0 and not -1 also shows that the table itself is committed before the first Save.
  EXPECT_EQ(CommittedRows(), 0);
  ASSERT_TRUE(store->Save());
  EXPECT_EQ(CommittedRows(), 10);
  store->DeleteAll();
  EXPECT_EQ(CommittedRows(), 10);
  ASSERT_TRUE(store->Save());
  EXPECT_EQ(CommittedRows(), 0);
}

TEST_F(PreferenceStoreFile, UsesAWriteAheadLog) {
  // The temporary store is destroyed at the end of this statement, so it is closed before the raw
  // connection opens. WAL mode is recorded in the database file, which is why a connection that
  // never asked for it still reports "wal".
  Open()->SetInt("a", 1);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* mode = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &mode, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal");
  sqlite3_finalize(mode);
  sqlite3_close(db);
}

TEST_F(PreferenceStoreFile, PauseAndQuitSave) {
  using Hook = void (PreferenceStore::*)();
  for (Hook hook : {&PreferenceStore::OnApplicationPause, &PreferenceStore::OnApplicationQuit}) {
    {
      auto store = Open();
      // The first pass finds no key and stores 0 + 1. The second reads that 1 back and stores 2,
      // so the final value proves that both hooks saved.
      store->SetInt("launches", store->GetInt("launches") + 1);
      ((*store).*hook)();
      EXPECT_FALSE(store->HasUnsavedChanges());
    }
  }
  EXPECT_EQ(Open()->GetInt("launches"), 2);
}

TEST_F(PreferenceStoreFile, OpensInTheDataFolder) {
  TestSupport::TempDir data;
  DataFolder::SetPath(data.Path());
  {
    auto store = PreferenceStore::OpenInDataFolder();
    EXPECT_EQ(store->FilePath(), data / PreferenceStore::DefaultFileName);
    store->SetString("x", "y");
    store->Save();
  }
  // Clears the static path before the temporary folder goes away, so later tests do not inherit
  // it.
  DataFolder::SetPath({});
  EXPECT_TRUE(std::filesystem::exists(data / PreferenceStore::DefaultFileName));
}

TEST(PreferenceStoreInMemory, BehavesLikeAStoreWithoutAFile) {
  auto store = PreferenceStore::InMemory();
  EXPECT_TRUE(store->IsInMemory());
  EXPECT_TRUE(store->FilePath().empty());
  store->SetInt("a", 1);
  store->SetString("a", "one");
  store->SetFloat("b", 0.5f);
  EXPECT_EQ(store->GetString("a"), "one");
  EXPECT_EQ(store->GetInt("a", -1), -1);
  EXPECT_TRUE(store->HasUnsavedChanges());
  // Save succeeds without a file and still clears the unsaved flag, so callers need no special
  // case for memory stores.
  EXPECT_TRUE(store->Save());
  EXPECT_FALSE(store->HasUnsavedChanges());
  store->DeleteKey("a");
  EXPECT_FALSE(store->HasKey("a"));
  store->DeleteAll();
  EXPECT_EQ(store->Count(), 0u);
}

TEST(Prefs, FacadeWorksOnTheInstalledStore) {
  auto mine = PreferenceStore::InMemory();
  // Moving the unique_ptr hands over the same object, so this pointer can still identify the store
  // and inspect it while the scope holds it.
  PreferenceStore* raw = mine.get();
  {
    ScopedPrefs scope(std::move(mine));
    EXPECT_EQ(&Prefs::Current(), raw);
    Prefs::SetInt("i", 3);
    Prefs::SetFloat("f", 1.25f);
    Prefs::SetString("s", "text");
    EXPECT_EQ(raw->GetInt("i"), 3);
    EXPECT_EQ(Prefs::GetFloat("f"), 1.25f);
    EXPECT_EQ(Prefs::GetString("s"), "text");
    EXPECT_EQ(Prefs::GetInt("missing", 8), 8);
    EXPECT_TRUE(Prefs::HasKey("s"));
    Prefs::DeleteKey("s");
    EXPECT_FALSE(Prefs::HasKey("s"));
    EXPECT_TRUE(Prefs::Save());
    Prefs::DeleteAll();
    EXPECT_EQ(raw->Count(), 0u);

    // Replacing hands the old store back.
    auto previous = Prefs::SetCurrent(PreferenceStore::InMemory());
    EXPECT_EQ(previous.get(), raw);
    EXPECT_FALSE(Prefs::HasKey("i"));
    // The original store goes back in before the scope ends. The replacement that this call
    // returns is discarded and destroyed here.
    Prefs::SetCurrent(std::move(previous));
    Prefs::SetInt("marker", 1);
  }
  // The scope put back what was there before (nothing), so a fresh store answers now.
  EXPECT_FALSE(Prefs::HasKey("marker"));
}

TEST(Prefs, WithoutAnOpenedStoreUsesOneInMemory) {
  auto previous = Prefs::SetCurrent(nullptr);
  // Has to exist before the first Prefs call, since using Prefs with no store installed is what
  // logs the message.
  LogCapture capture;
  Prefs::SetInt("a", 1);
  // Reading the value back shows that both calls reached the same fallback store and not a new one
  // each time.
  EXPECT_EQ(Prefs::GetInt("a"), 1);
  EXPECT_TRUE(Prefs::Current().IsInMemory());
  EXPECT_TRUE(capture.Contains("no preference store was opened"));
  Prefs::SetCurrent(std::move(previous));
}
