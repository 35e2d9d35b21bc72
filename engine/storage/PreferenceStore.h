#pragma once
// The key-value preference store: each key holds one int, float or string. Reads come from memory;
// writes go into one open SQLite transaction that Save commits, durably, before it returns.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace Engine {

class PreferenceStore {
 public:
  // The numbers are the file format: they are what the kind column holds.
  enum class Kind : std::uint8_t { Int = 1, Float = 2, String = 3 };
  using Value = std::variant<int, float, std::string>;

  static constexpr const char* DefaultFileName = "preferences.sqlite";

  // Opens (or creates) the store in a file. A file that fails its integrity check, or is no store
  // at all, is moved aside under a time-stamped name and a fresh store starts; a file that cannot
  // be opened leaves a store in memory. Both are logged as errors.
  static std::unique_ptr<PreferenceStore> Open(const std::filesystem::path& file);
  // The application's store: DefaultFileName in the data folder.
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
  void DeleteAll();
  std::size_t Count() const { return values_.size(); }

  // Commits every change since the last save; true once it is on disk. On failure the changes stay
  // in memory and the next save writes the whole store again.
  bool Save();
  bool HasUnsavedChanges() const { return dirty_; }

  // Lifecycle hooks: leaving the foreground or quitting saves.
  void OnApplicationPause() { Save(); }
  void OnApplicationQuit() { Save(); }

  // No file behind it: made so, or its file could not be opened.
  bool IsInMemory() const { return db_ == nullptr; }
  const std::filesystem::path& FilePath() const { return path_; }

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  enum class OpenResult { Ok, Unusable, CannotOpen };

  PreferenceStore() = default;
  OpenResult OpenDatabase(std::string& reason);
  void CloseDatabase();
  bool Exec(const char* sql, std::string* reason = nullptr);
  bool Prepare(sqlite3_stmt** statement, const char* sql, std::string& reason);
  bool LoadRows(std::string& reason);
  void Put(std::string_view key, Value value);
  bool BeginIfNeeded();
  bool WriteRow(std::string_view key, const Value& value);
  bool Rewrite();
  void WriteFailed(const char* what);
  std::string LastError() const;

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* deleteOne_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
  std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
  bool inTransaction_ = false;
  bool dirty_ = false;
  // Set when the file may no longer match memory (a failed write or commit).
  bool needsRewrite_ = false;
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
