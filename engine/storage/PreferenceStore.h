#pragma once
// The key-value preference store: each key holds one int, float or string. Reads come from memory;
// Save commits the changed keys to SQLite in one transaction, durably, before it returns.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace Engine {

class FolderLock;

class PreferenceStore {
 public:
  // The numbers are the file format: they are what the kind column holds.
  enum class Kind : std::uint8_t { Int = 1, Float = 2, String = 3 };
  using Value = std::variant<int, float, std::string>;
  enum class Access { ReadWrite, ReadOnly };

  static constexpr const char* DefaultFileName = "preferences.sqlite";
  // A player's preferences are kilobytes; the store and each companion file are held to this.
  static constexpr std::uint64_t MaxFileBytes = 64ull << 20;
  // How long a save waits for another writer's lock: a frame's save only a few milliseconds (it
  // is retried later), the save at quit long enough to outwait an ordinary commit.
  static constexpr int FrameSaveWaitMs = 4;
  static constexpr int QuitSaveWaitMs = 2000;
  // After a failed save, further saves wait this long before they try again.
  static constexpr int RetryIntervalMs = 50;

  // Opens (or creates) the store in a file. A file that fails its integrity check, or is no store
  // at all, is moved aside under a time-stamped name and a fresh store starts. A file that can be
  // read but not written gives a read-only store with every stored value; one that cannot even be
  // read, is no regular file (nor is its -wal or -shm) or is over MaxFileBytes leaves a store in
  // memory and the file as it is. All are logged as errors. ReadOnly never writes the file.
  static std::unique_ptr<PreferenceStore> Open(const std::filesystem::path& file, Access access = Access::ReadWrite);
  // The application's store: DefaultFileName in the data folder, under the folder's lock. When
  // another process holds the lock the store is read-only for this run.
  static std::unique_ptr<PreferenceStore> OpenInDataFolder();
  // A store with no file, for tests; Save only marks it clean.
  static std::unique_ptr<PreferenceStore> InMemory();

  // Closing drops unsaved changes: only Save writes to disk.
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // A key of another kind, or no key, reads as the default.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  // Setting a value of another kind replaces the key's old value.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  std::optional<Kind> KindOf(std::string_view key) const;
  void DeleteKey(std::string_view key);
  // Deletes every key this store holds.
  void DeleteAll();
  std::size_t Count() const { return values_.size(); }

  // Commits the keys changed or deleted since the last successful save, and only those; true once
  // they are on disk. On failure they stay pending and a later save tries again (saves within
  // RetryIntervalMs of a failure return false at once, so a locked file costs a frame at most
  // FrameSaveWaitMs). False on a read-only store, or one whose file could not be opened.
  bool Save() { return Save(FrameSaveWaitMs, false); }
  bool HasUnsavedChanges() const { return !pending_.empty(); }
  // For the frame loop: retries a failed save once its interval has passed.
  void RetryFailedSave();
  bool HasFailedSave() const { return failedSaves_ > 0; }

  // Lifecycle hooks: leaving the foreground or quitting saves; quitting waits longer for a lock.
  void OnApplicationPause() { Save(); }
  void OnApplicationQuit() { Save(QuitSaveWaitMs, true); }

  // No file behind it: made so, or its file could be neither written nor read.
  bool IsInMemory() const { return db_ == nullptr && !readOnly_; }
  // Read from a file that this run does not write (another game holds the folder, or the file
  // cannot be written); changes stay in memory.
  bool IsReadOnly() const { return readOnly_; }
  // Changes reach a file: neither read-only nor a fallback in memory.
  bool CanSave() const { return db_ != nullptr || (path_.empty() && !readOnly_); }
  const std::filesystem::path& FilePath() const { return path_; }

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;
  enum class OpenResult { Ok, Unusable, CannotOpen };

  PreferenceStore();
  OpenResult OpenDatabase(std::string& reason);
  bool OpenForReading(std::string& reason);
  void CloseDatabase();
  bool Exec(const char* sql, std::string* reason = nullptr);
  bool Prepare(sqlite3_stmt** statement, const char* sql, std::string& reason);
  bool LoadRows(std::string& reason);
  void Put(std::string_view key, Value value);
  bool Save(int waitMs, bool atQuit);
  bool Commit(int waitMs, std::string& error);
  std::string JournalMode(const char* pragma);
  bool Step(sqlite3_stmt* statement);
  bool WriteRow(std::string_view key, const Value& value);
  bool DeleteRow(std::string_view key);
  std::string LastError() const;

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* deleteOne_ = nullptr;
  std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
  // Keys changed or deleted since the last successful save: a key in values_ is written, one
  // missing from it deleted. Nothing else is ever written, so another writer's rows stay.
  KeySet pending_;
  bool readOnly_ = false;
  int failedSaves_ = 0;
  std::chrono::steady_clock::time_point retryAfter_;
  std::unique_ptr<FolderLock> lock_;
};

// The store the game calls: the application opens one at start-up and installs it; tests install
// their own. Without one, the first call makes a store in memory.
class Prefs {
 public:
  static PreferenceStore& Current();
  // Installs a store and hands back the one it replaces (which the caller may save or drop).
  static std::unique_ptr<PreferenceStore> SetCurrent(std::unique_ptr<PreferenceStore> store);

  static int GetInt(std::string_view key, int defaultValue = 0) { return Current().GetInt(key, defaultValue); }
  static float GetFloat(std::string_view key, float defaultValue = 0.0f) {
    return Current().GetFloat(key, defaultValue);
  }
  static std::string GetString(std::string_view key, std::string_view defaultValue = {}) {
    return Current().GetString(key, defaultValue);
  }
  static void SetInt(std::string_view key, int value) { Current().SetInt(key, value); }
  static void SetFloat(std::string_view key, float value) { Current().SetFloat(key, value); }
  static void SetString(std::string_view key, std::string_view value) { Current().SetString(key, value); }
  static bool HasKey(std::string_view key) { return Current().HasKey(key); }
  static void DeleteKey(std::string_view key) { Current().DeleteKey(key); }
  static void DeleteAll() { Current().DeleteAll(); }
  static bool Save() { return Current().Save(); }
};

// Installs a store for a scope (a test) and puts the previous one back afterwards.
class ScopedPrefs {
 public:
  explicit ScopedPrefs(std::unique_ptr<PreferenceStore> store = PreferenceStore::InMemory())
      : previous_(Prefs::SetCurrent(std::move(store))) {}
  ~ScopedPrefs() { Prefs::SetCurrent(std::move(previous_)); }
  ScopedPrefs(const ScopedPrefs&) = delete;
  ScopedPrefs& operator=(const ScopedPrefs&) = delete;
  PreferenceStore& Store() { return Prefs::Current(); }

 private:
  std::unique_ptr<PreferenceStore> previous_;
};

}  // namespace Engine
