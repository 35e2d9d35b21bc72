#include "engine/storage/PreferenceStore.h"

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/FolderLock.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cctype>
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

// When the store's -shm differs in mode or owner from the store itself, SQLite may read through it
// but never write: the message names it, since removing it (with no game running) mends that.
std::string ShmHint(const fs::path& file) {
  struct stat store {};
  struct stat shm {};
  const fs::path shmPath = Companion(file, "-shm");
  if (::stat(file.c_str(), &store) != 0 || ::stat(shmPath.c_str(), &shm) != 0) return {};
  const unsigned storeMode = store.st_mode & 07777;
  const unsigned shmMode = shm.st_mode & 07777;
  if (storeMode == shmMode && store.st_uid == shm.st_uid) return {};
  return Log::Format(
      "; {0} has mode {1:04o} and owner {2} but the store has mode {3:04o} and owner {4}, which blocks every "
      "write: remove it while no game runs",
      shmPath.string(), shmMode, shm.st_uid, storeMode, store.st_uid);
}

// A file name as an SQLite URI path: every byte outside the unreserved set is percent-encoded.
std::string UriPath(const fs::path& file) {
  std::string absolute = fs::absolute(file).string();
  std::string out;
  for (unsigned char c : absolute) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      static constexpr char hex[] = "0123456789ABCDEF";
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// SQLite opens the store and its companions by name, and would wait for good on a FIFO there (or
// write a save into it): each of them that exists must be a regular file within the cap.
std::string UnusableFile(const fs::path& file) {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const fs::path f = Companion(file, suffix);
    struct stat info {};
    if (::stat(f.c_str(), &info) != 0) continue;  // missing, or for SQLite to report
    if (!S_ISREG(info.st_mode)) return f.string() + " is not a regular file";
    if (static_cast<std::uint64_t>(info.st_size) > PreferenceStore::MaxFileBytes)
      return Log::Format("{0} is larger than the {1}-byte cap for such a file", f.string(),
                         PreferenceStore::MaxFileBytes);
  }
  return {};
}

struct PrefsState {
  std::unique_ptr<PreferenceStore> current;
};

PrefsState& State() {
  static PrefsState state;
  return state;
}

}  // namespace

PreferenceStore::PreferenceStore() = default;

std::unique_ptr<PreferenceStore> PreferenceStore::InMemory() {
  return std::unique_ptr<PreferenceStore>(new PreferenceStore());
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenInDataFolder() {
  const fs::path folder = DataFolder::Path();
  auto lock = std::make_unique<FolderLock>(folder);
  std::unique_ptr<PreferenceStore> store;
  if (lock->GetState() == FolderLock::State::HeldByAnother) {
    // A lock file that cannot be opened counts as held, and the warning says why.
    Log::Warning(
        "PreferenceStore: another game is using the data folder {0}{1}; this run reads its preferences and saves "
        "nothing",
        folder.string(), lock->Error().empty() ? std::string() : " (" + lock->Error() + ")");
    store = Open(folder / DefaultFileName, Access::ReadOnly);
  } else {
    // Without a lock file (a read-only folder) there is nobody to race: nothing can write there.
    if (lock->GetState() == FolderLock::State::Unavailable)
      Log::Debug("PreferenceStore: no lock on {0} ({1})", folder.string(), lock->Error());
    store = Open(folder / DefaultFileName);
  }
  store->lock_ = std::move(lock);
  return store;
}

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const fs::path& file, Access access) {
  std::unique_ptr<PreferenceStore> store(new PreferenceStore());
  store->path_ = file;
  std::string reason = UnusableFile(file);
  if (!reason.empty()) {
    // Left as it is, like a file that cannot be read at all.
    Log::Error("PreferenceStore: cannot open {0} ({1}); preferences are kept in memory only for this run",
               file.string(), reason);
    return store;
  }
  if (access == Access::ReadOnly) {
    if (store->OpenForReading(reason)) {
      store->readOnly_ = true;
      Log::Debug("PreferenceStore: read {0} values from {1}, which this run does not write", store->Count(),
                 file.string());
    } else {
      Log::Error("PreferenceStore: cannot read {0} ({1}); preferences are kept in memory only for this run",
                 file.string(), reason);
    }
    return store;
  }

  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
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
    const std::string hint = ShmHint(file);
    std::string readReason;
    if (store->OpenForReading(readReason)) {
      store->readOnly_ = true;
      Log::Error("PreferenceStore: cannot write {0} ({1}{2}); read its {3} values, and nothing will be saved this run",
                 file.string(), reason, hint, store->Count());
    } else {
      Log::Error("PreferenceStore: cannot open {0} ({1}{2}); preferences are kept in memory only for this run",
                 file.string(), reason, hint);
    }
  }
  return store;
}

PreferenceStore::OpenResult PreferenceStore::OpenDatabase(std::string& reason) {
  values_.clear();
  int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    reason = db_ ? LastError() : sqlite3_errstr(rc);
    CloseDatabase();
    return OpenResult::CannotOpen;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, QuitSaveWaitMs);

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
  // The switch answers "busy" at once while another process opens the same fresh file (it takes no
  // busy wait); it is tried again for a while, and only a mode that really is not WAL is worth a
  // warning.
  std::string journal;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(QuitSaveWaitMs);
  while ((journal = JournalMode("PRAGMA journal_mode=WAL")).empty() &&
         (sqlite3_extended_errcode(db_) & 0xff) == SQLITE_BUSY && std::chrono::steady_clock::now() < giveUp)
    sqlite3_sleep(2);
  if (journal != "wal")
    Log::Warning("PreferenceStore: {0} cannot use a write-ahead log (journal mode \"{1}\"); commits stay atomic",
                 path_.string(), journal.empty() ? LastError() : journal);
  if (!Exec("PRAGMA synchronous=FULL", &reason) || !Exec(kSchema, &reason)) return OpenResult::CannotOpen;

  // A file that opened but cannot take a write (read-only file or folder, a -shm it may not write)
  // would fail every save; it is read-only for this run instead. A busy writer is no such verdict.
  if (sqlite3_db_readonly(db_, "main") == 1) {
    reason = "the file is read-only";
    return OpenResult::CannotOpen;
  }
  if (!Exec("BEGIN IMMEDIATE", &reason)) {
    if ((sqlite3_extended_errcode(db_) & 0xff) != SQLITE_BUSY) return OpenResult::CannotOpen;
  } else {
    Exec("ROLLBACK");
  }

  if (!Prepare(&begin_, "BEGIN IMMEDIATE", reason) || !Prepare(&commit_, "COMMIT", reason) ||
      !Prepare(&rollback_, "ROLLBACK", reason) ||
      !Prepare(&upsert_, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", reason) ||
      !Prepare(&deleteOne_, "DELETE FROM prefs WHERE key = ?1", reason) || !LoadRows(reason)) {
    // Damage the check missed, or a table it cannot use; a busy or failing disk is no verdict.
    int primary = sqlite3_errcode(db_) & 0xff;
    bool damaged = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_ERROR;
    return damaged ? OpenResult::Unusable : OpenResult::CannotOpen;
  }
  return OpenResult::Ok;
}

std::string PreferenceStore::JournalMode(const char* pragma) {
  sqlite3_stmt* mode = nullptr;
  std::string journal;
  if (sqlite3_prepare_v2(db_, pragma, -1, &mode, nullptr) == SQLITE_OK && sqlite3_step(mode) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(mode, 0);
    journal = text ? reinterpret_cast<const char*>(text) : "";
  }
  sqlite3_finalize(mode);
  return journal;
}

bool PreferenceStore::OpenForReading(std::string& reason) {
  // mode=ro reads the file with its write-ahead log. Where SQLite cannot make the log's index (a
  // read-only folder without a -shm, a full disk), only immutable reads the file, without the log.
  for (const char* option : {"mode=ro", "immutable=1"}) {
    CloseDatabase();
    values_.clear();
    const std::string uri = "file:" + UriPath(path_) + "?" + option;
    int rc = sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
      reason = db_ ? LastError() : sqlite3_errstr(rc);
      CloseDatabase();
      continue;
    }
    sqlite3_busy_timeout(db_, QuitSaveWaitMs);
    bool read = LoadRows(reason);
    // A database without the table yet holds no preferences.
    if (!read && reason.find("no such table") != std::string::npos) read = true;
    CloseDatabase();
    if (read) return true;
  }
  values_.clear();
  return false;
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
  if (db_ && !pending_.empty())
    Log::Debug("PreferenceStore: closing {0} without saving; its {1} unsaved changes are dropped", path_.string(),
               pending_.size());
  CloseDatabase();
}

void PreferenceStore::CloseDatabase() {
  if (!db_) return;
  for (sqlite3_stmt** s : {&begin_, &commit_, &rollback_, &upsert_, &deleteOne_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  sqlite3_close_v2(db_);
  db_ = nullptr;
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
    // Writing what is already there changes nothing on disk.
    if (it->second == value) return;
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  if (pending_.find(key) == pending_.end()) pending_.emplace(key);
}

void PreferenceStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  if (pending_.find(key) == pending_.end()) pending_.emplace(key);
}

void PreferenceStore::DeleteAll() {
  for (const auto& entry : values_) pending_.insert(entry.first);
  values_.clear();
}

bool PreferenceStore::Step(sqlite3_stmt* statement) {
  int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return rc == SQLITE_DONE;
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
  return Step(upsert_);
}

bool PreferenceStore::DeleteRow(std::string_view key) {
  BindBytes(deleteOne_, 1, key);
  return Step(deleteOne_);
}

bool PreferenceStore::Commit(int waitMs, std::string& error) {
  sqlite3_busy_timeout(db_, waitMs);
  auto fail = [&] {
    error = LastError();
    // Some failures (a full disk) roll the transaction back by themselves.
    if (!sqlite3_get_autocommit(db_)) Step(rollback_);
    return false;
  };
  if (!Step(begin_)) return fail();
  for (const std::string& key : pending_) {
    auto it = values_.find(key);
    if (!(it != values_.end() ? WriteRow(key, it->second) : DeleteRow(key))) return fail();
  }
  if (!Step(commit_)) return fail();
  pending_.clear();
  return true;
}

bool PreferenceStore::Save(int waitMs, bool atQuit) {
  if (!db_) {
    // Only a store made without a file is "saved" in memory; a read-only one or one whose file
    // failed keeps its changes pending and says so.
    if (!CanSave()) return false;
    pending_.clear();
    return true;
  }
  if (pending_.empty()) return true;
  const auto now = std::chrono::steady_clock::now();
  if (!atQuit && failedSaves_ > 0 && now < retryAfter_) return false;
  std::string error;
  if (Commit(waitMs, error)) {
    if (failedSaves_ > 0)
      Log::Info("PreferenceStore: saved {0} again (failed tries before: {1})", path_.string(), failedSaves_);
    failedSaves_ = 0;
    return true;
  }
  // The first failure of a run of them is an error; the retries that follow stay quiet.
  if (failedSaves_ == 0 || atQuit)
    Log::Error("PreferenceStore: saving {0} failed: {1}{2}; {3} changed keys {4}", path_.string(), error,
               ShmHint(path_), pending_.size(), atQuit ? "are not saved" : "stay pending and are saved again later");
  ++failedSaves_;
  retryAfter_ = now + std::chrono::milliseconds(RetryIntervalMs);
  return false;
}

void PreferenceStore::RetryFailedSave() {
  if (failedSaves_ > 0 && std::chrono::steady_clock::now() >= retryAfter_) Save();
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
