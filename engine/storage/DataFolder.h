#pragma once
// The application's persistent data folder: where the preference store, screenshots and files the
// game writes live. Paths given to it are relative to the folder and may not leave it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// The cap for a reader that names none; every reader of outside data names the cap of its kind.
inline constexpr std::uint64_t kDefaultReadCap = 64ull << 20;

class DataFolder {
 public:
  // The folder, created when missing: the override if one is set, else $XDG_DATA_HOME/vantage,
  // else ~/.local/share/vantage.
  static std::filesystem::path Path();
  // For --data-dir and tests. An empty path goes back to the default.
  static void SetPath(std::filesystem::path folder);
  // Where the folder is when no override is set (read from the environment each call).
  static std::filesystem::path DefaultPath();

  // A relative path that stays inside its root: not empty, not absolute, no ".." part, no NUL.
  static bool IsSafeRelativePath(std::string_view relativePath);
  // The full path of a file in the folder; empty (and an error logged) when the path is refused.
  static std::filesystem::path Resolve(std::string_view relativePath);

  // Whole-file text, read as ReadWholeFile reads, under the cap of its kind of file. Nothing when
  // the file is missing or the path refused. A file that cannot be read gives nothing and
  // "cannot read <file>: <reason>": in `error` when one is given, for the caller to log once with
  // what it does instead, else logged here.
  static std::optional<std::string> ReadText(std::string_view relativePath, std::uint64_t maxBytes = kDefaultReadCap,
                                             std::string* error = nullptr);
  // Writes through a temporary file, fsync and rename, so a crash leaves the old file or the new
  // one. Creates missing subfolders. False (and an error logged) on a refused path or a failure.
  static bool WriteText(std::string_view relativePath, std::string_view text);
  static bool Exists(std::string_view relativePath);
};

// The atomic write that DataFolder uses, for any full path.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view text, std::string* error = nullptr);
// Every reader of outside data reads through this. It opens regular files only, without blocking
// (a FIFO or a device in a file's place would hang the start), and refuses a file over maxBytes
// with the cap in the error. A missing file gives nothing and no error; any other failure gives
// nothing and the reason.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, std::string* error = nullptr,
                                         std::uint64_t maxBytes = kDefaultReadCap);
// ReadWholeFile for readers that may report failures themselves: "cannot read <file>: <reason>"
// goes to *error when it is given, else to the log as an error under `who`.
std::optional<std::string> ReadFileOrReport(const std::filesystem::path& file, std::uint64_t maxBytes,
                                            std::string* error, std::string_view who);

}  // namespace Engine
