#include "engine/storage/PreferenceStore.h"

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"

#include <sqlite3.h>

#include <cmath>
#include <ctime>
#include <system_error>
#include <vector>

namespace Engine {
namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key BLOB PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";

// A UTC stamp for the name of a file moved aside; the same second twice gets a counter.
std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  return text;
}

// Binds bytes as a blob; callers step and clear the statement before the bytes go away. An empty
// one still needs a non-null pointer, or SQLite binds NULL.
void BindBytes(sqlite3_stmt* statement, int index, std::string_view bytes) {
  sqlite3_bind_blob(statement, index, bytes.empty() ? "" : bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
}

std::string ColumnBytes(sqlite3_stmt* statement, int column) {
  const void* data = sqlite3_column_blob(statement, column);
  if (!data) return {};
  return std::string(static_cast<const char*>(data), static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

fs::path Companion(const fs::path& file, const char* suffix) {
  fs::path p = file;
  p += suffix;
  return p;
}

// Moves the file and its journal companions to one free time-stamped name; never overwrites.
bool MoveAside(const fs::path& file, fs::path& aside, std::string& error) {
  std::error_code ec;
  std::string base = file.string() + ".corrupt-" + TimeStamp();
  aside = base;
  for (int n = 2; fs::exists(aside, ec) || fs::exists(Companion(aside, "-wal"), ec); ++n)
    aside = base + "-" + std::to_string(n);
  for (const char* suffix : {"-wal", "-shm"}) {
    fs::path from = Companion(file, suffix);
    if (fs::exists(from, ec)) fs::rename(from, Companion(aside, suffix), ec);
  }
  fs::rename(file, aside, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  return true;
}

struct PrefsState {
  std::unique_ptr<PreferenceStore> current;
};

PrefsState& State() {
  static PrefsState state;
  return state;
}

}  // namespace

std::unique_ptr<PreferenceStore> PreferenceStore::InMemory() {
  return std::unique_ptr<PreferenceStore>(new PreferenceStore());
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenInDataFolder() {
  return Open(DataFolder::Path() / DefaultFileName);
}

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const fs::path& file) {
  std::unique_ptr<PreferenceStore> store(new PreferenceStore());
  store->path_ = file;
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);

  std::string reason;
  OpenResult result = store->OpenDatabase(reason);
  if (result == OpenResult::Unusable) {
    store->CloseDatabase();
    store->values_.clear();
    fs::path aside;
    std::string moveError;
    if (!MoveAside(file, aside, moveError)) {
      Log::Error(
          "PreferenceStore: {0} failed its integrity check ({1}) and could not be moved aside ({2}); "
          "preferences are kept in memory only for this run",
          file.string(), reason, moveError);
      return store;
    }
    Log::Error("PreferenceStore: {0} failed its integrity check ({1}); moved it to {2} and started a fresh store",
               file.string(), reason, aside.string());
    result = store->OpenDatabase(reason);
  }
  if (result != OpenResult::Ok) {
    store->CloseDatabase();
    store->values_.clear();
    Log::Error("PreferenceStore: cannot open {0} ({1}); preferences are kept in memory only for this run",
               file.string(), reason);
  }
  return store;
}

PreferenceStore::OpenResult PreferenceStore::OpenDatabase(std::string& reason) {
  values_.clear();
  int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    reason = db_ ? LastError() : sqlite3_errstr(rc);
    return OpenResult::CannotOpen;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 2000);

  // The check comes first: it is also what finds a file that is no database at all. Only a verdict
  // on the content counts as unusable; a locked or unreadable file is left where it is.
  sqlite3_stmt* check = nullptr;
  rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
  std::vector<std::string> problems;
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    rc = sqlite3_step(check);
    if (rc == SQLITE_ROW) {
      const unsigned char* line = sqlite3_column_text(check, 0);
      problems.emplace_back(line ? reinterpret_cast<const char*>(line) : "");
    }
  }
  sqlite3_finalize(check);
  if (rc != SQLITE_DONE) {
    reason = LastError();
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? OpenResult::Unusable : OpenResult::CannotOpen;
  }
  if (problems.size() != 1 || problems[0] != "ok") {
    reason = problems.empty() ? "no verdict" : problems[0];
    return OpenResult::Unusable;
  }

  // A prefs table of another shape means the file is not a store; it must be left as it was.
  sqlite3_stmt* columns = nullptr;
  std::vector<std::string> names;
  if (sqlite3_prepare_v2(db_, "PRAGMA table_info(prefs)", -1, &columns, nullptr) == SQLITE_OK)
    while (sqlite3_step(columns) == SQLITE_ROW) {
      const unsigned char* name = sqlite3_column_text(columns, 1);
      names.emplace_back(name ? reinterpret_cast<const char*>(name) : "");
    }
  sqlite3_finalize(columns);
  if (!names.empty() && names != std::vector<std::string>{"key", "kind", "value"}) {
    reason = "its prefs table is not a preference table";
    return OpenResult::Unusable;
  }

  // WAL keeps a commit to one fsync'd append; FULL makes that fsync happen before COMMIT returns.
  sqlite3_stmt* mode = nullptr;
  std::string journal;
  if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &mode, nullptr) == SQLITE_OK &&
      sqlite3_step(mode) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(mode, 0);
    journal = text ? reinterpret_cast<const char*>(text) : "";
  }
  sqlite3_finalize(mode);
  if (journal != "wal")
    Log::Warning("PreferenceStore: {0} cannot use a write-ahead log (journal mode \"{1}\"); commits stay atomic",
                 path_.string(), journal);
  if (!Exec("PRAGMA synchronous=FULL", &reason) || !Exec(kSchema, &reason)) return OpenResult::CannotOpen;

  if (!Prepare(&begin_, "BEGIN IMMEDIATE", reason) || !Prepare(&commit_, "COMMIT", reason) ||
      !Prepare(&rollback_, "ROLLBACK", reason) ||
      !Prepare(&upsert_, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", reason) ||
      !Prepare(&deleteOne_, "DELETE FROM prefs WHERE key = ?1", reason) ||
      !Prepare(&deleteAll_, "DELETE FROM prefs", reason) || !LoadRows(reason)) {
    // Damage the check missed, or a table it cannot use; a busy or failing disk is no verdict.
    int primary = sqlite3_errcode(db_) & 0xff;
    bool damaged = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_ERROR;
    return damaged ? OpenResult::Unusable : OpenResult::CannotOpen;
  }
  return OpenResult::Ok;
}

bool PreferenceStore::LoadRows(std::string& reason) {
  sqlite3_stmt* select = nullptr;
  if (!Prepare(&select, "SELECT key, kind, value FROM prefs", reason)) return false;
  int rc;
  int skipped = 0;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    std::string key = ColumnBytes(select, 0);
    int kind = sqlite3_column_int(select, 1);
    int type = sqlite3_column_type(select, 2);
    if (kind == static_cast<int>(Kind::Int) && type == SQLITE_INTEGER) {
      sqlite3_int64 v = sqlite3_column_int64(select, 2);
      if (v >= INT32_MIN && v <= INT32_MAX) {
        values_.emplace(std::move(key), static_cast<int>(v));
        continue;
      }
    } else if (kind == static_cast<int>(Kind::Float) && (type == SQLITE_FLOAT || type == SQLITE_NULL)) {
      // SQLite keeps NaN as NULL.
      float v = type == SQLITE_NULL ? std::nanf("") : static_cast<float>(sqlite3_column_double(select, 2));
      values_.emplace(std::move(key), v);
      continue;
    } else if (kind == static_cast<int>(Kind::String) && (type == SQLITE_BLOB || type == SQLITE_TEXT)) {
      values_.emplace(std::move(key), ColumnBytes(select, 2));
      continue;
    }
    ++skipped;
  }
  sqlite3_finalize(select);
  if (rc != SQLITE_DONE) {
    reason = LastError();
    return false;
  }
  if (skipped > 0)
    Log::Warning("PreferenceStore: {0} has {1} rows that are not an int, float or string; they are ignored",
                 path_.string(), skipped);
  return true;
}

PreferenceStore::~PreferenceStore() {
  if (db_ && inTransaction_)
    Log::Debug("PreferenceStore: closing {0} without saving; its unsaved changes are dropped", path_.string());
  CloseDatabase();
}

void PreferenceStore::CloseDatabase() {
  if (!db_) return;
  if (inTransaction_) sqlite3_step(rollback_);
  for (sqlite3_stmt** s : {&begin_, &commit_, &rollback_, &upsert_, &deleteOne_, &deleteAll_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  sqlite3_close_v2(db_);
  db_ = nullptr;
  inTransaction_ = false;
}

std::string PreferenceStore::LastError() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }

bool PreferenceStore::Exec(const char* sql, std::string* reason) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  if (reason) *reason = message ? message : LastError();
  sqlite3_free(message);
  return false;
}

bool PreferenceStore::Prepare(sqlite3_stmt** statement, const char* sql, std::string& reason) {
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) == SQLITE_OK) return true;
  reason = LastError();
  return false;
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it != values_.end())
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
  return std::string(defaultValue);
}

bool PreferenceStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::optional<PreferenceStore::Kind> PreferenceStore::KindOf(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  static constexpr Kind kinds[] = {Kind::Int, Kind::Float, Kind::String};
  return kinds[it->second.index()];
}

void PreferenceStore::SetInt(std::string_view key, int value) { Put(key, value); }
void PreferenceStore::SetFloat(std::string_view key, float value) { Put(key, value); }
void PreferenceStore::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

void PreferenceStore::Put(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    // Writing what is already there (open transaction included) changes nothing on disk.
    if (it->second == value) return;
    it->second = std::move(value);
  } else {
    it = values_.emplace(std::string(key), std::move(value)).first;
  }
  dirty_ = true;
  if (!db_ || needsRewrite_) return;
  if (!BeginIfNeeded() || !WriteRow(it->first, it->second)) WriteFailed("writing a value");
}

void PreferenceStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
  if (!db_ || needsRewrite_) return;
  if (!BeginIfNeeded()) return WriteFailed("deleting a value");
  BindBytes(deleteOne_, 1, key);
  int rc = sqlite3_step(deleteOne_);
  sqlite3_reset(deleteOne_);
  sqlite3_clear_bindings(deleteOne_);
  if (rc != SQLITE_DONE) WriteFailed("deleting a value");
}

void PreferenceStore::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
  if (!db_ || needsRewrite_) return;
  if (!BeginIfNeeded()) return WriteFailed("deleting every value");
  int rc = sqlite3_step(deleteAll_);
  sqlite3_reset(deleteAll_);
  if (rc != SQLITE_DONE) WriteFailed("deleting every value");
}

bool PreferenceStore::BeginIfNeeded() {
  // Some failures (a full disk) roll the transaction back by themselves.
  if (inTransaction_ && sqlite3_get_autocommit(db_)) inTransaction_ = false;
  if (inTransaction_) return true;
  int rc = sqlite3_step(begin_);
  sqlite3_reset(begin_);
  if (rc != SQLITE_DONE) return false;
  inTransaction_ = true;
  return true;
}

bool PreferenceStore::WriteRow(std::string_view key, const Value& value) {
  BindBytes(upsert_, 1, key);
  // The variant's order is the kind's order: Int, Float, String.
  sqlite3_bind_int(upsert_, 2, static_cast<int>(value.index()) + 1);
  if (const int* i = std::get_if<int>(&value)) {
    sqlite3_bind_int(upsert_, 3, *i);
  } else if (const float* f = std::get_if<float>(&value)) {
    sqlite3_bind_double(upsert_, 3, *f);
  } else {
    BindBytes(upsert_, 3, std::get<std::string>(value));
  }
  int rc = sqlite3_step(upsert_);
  sqlite3_reset(upsert_);
  sqlite3_clear_bindings(upsert_);
  return rc == SQLITE_DONE;
}

void PreferenceStore::WriteFailed(const char* what) {
  Log::Error("PreferenceStore: {0} in {1} failed: {2}; the next save writes the whole store", what, path_.string(),
             LastError());
  needsRewrite_ = true;
}

bool PreferenceStore::Rewrite() {
  if (!BeginIfNeeded()) return false;
  int rc = sqlite3_step(deleteAll_);
  sqlite3_reset(deleteAll_);
  if (rc != SQLITE_DONE) return false;
  for (const auto& [key, value] : values_)
    if (!WriteRow(key, value)) return false;
  needsRewrite_ = false;
  return true;
}

bool PreferenceStore::Save() {
  if (!db_) {
    dirty_ = false;
    return true;
  }
  if (needsRewrite_ && !Rewrite()) {
    Log::Error("PreferenceStore: saving {0} failed: {1}", path_.string(), LastError());
    needsRewrite_ = true;
    return false;
  }
  if (!inTransaction_) {
    dirty_ = false;
    return true;
  }
  int rc = sqlite3_step(commit_);
  sqlite3_reset(commit_);
  if (rc == SQLITE_DONE) {
    inTransaction_ = false;
    dirty_ = false;
    return true;
  }
  Log::Error("PreferenceStore: saving {0} failed: {1}", path_.string(), LastError());
  // A failed commit may have rolled the transaction back; memory still has every change.
  if (sqlite3_get_autocommit(db_)) {
    inTransaction_ = false;
    needsRewrite_ = true;
  }
  return false;
}

PreferenceStore& Prefs::Current() {
  auto& s = State();
  if (!s.current) {
    Log::Info("Prefs: no preference store was opened; using one in memory");
    s.current = PreferenceStore::InMemory();
  }
  return *s.current;
}

std::unique_ptr<PreferenceStore> Prefs::SetCurrent(std::unique_ptr<PreferenceStore> store) {
  auto& s = State();
  std::swap(s.current, store);
  return store;
}

}  // namespace Engine
