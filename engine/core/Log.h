#pragma once
// The engine log: levels, positional "{0}" texts through fmt, and sinks that tests can read. The
// console (stderr) has a level of its own, which the game's log filter sets, so sinks keep every line.
#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel : std::uint8_t { Debug = 0, Info = 1, Warning = 2, Error = 3 };

std::string_view LogLevelName(LogLevel level);

// Bytes from outside data, made safe for one log line: printable ASCII stays, every other byte is
// written as \xNN, so a NUL cannot cut the line nor an escape sequence reach the terminal.
std::string EscapeForLog(std::string_view bytes);
// A name read from a file as a log shows it: the name when it is printable ASCII without spaces
// and shorter than maxLength, else "?" (a name is no place for a dump of a hostile file).
std::string NameForLog(std::string_view name, std::size_t maxLength = 40);

struct LogEntry {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(const LogEntry&)>;

  // Formats with fmt's runtime format so the fixed texts may use positional "{0}" holders.
  template <class... Args>
  static void Write(LogLevel level, std::string_view format, Args&&... args) {
    if (!Wanted(level)) return;
    if constexpr (sizeof...(Args) == 0) {
      Emit(level, std::string(format));
    } else {
      Emit(level, Format(format, std::forward<Args>(args)...));
    }
  }
  template <class... Args>
  static void Debug(std::string_view format, Args&&... args) {
    Write(LogLevel::Debug, format, std::forward<Args>(args)...);
  }
  template <class... Args>
  static void Info(std::string_view format, Args&&... args) {
    Write(LogLevel::Info, format, std::forward<Args>(args)...);
  }
  template <class... Args>
  static void Warning(std::string_view format, Args&&... args) {
    Write(LogLevel::Warning, format, std::forward<Args>(args)...);
  }
  template <class... Args>
  static void Error(std::string_view format, Args&&... args) {
    Write(LogLevel::Error, format, std::forward<Args>(args)...);
  }

  // A bad format string must not take the game down: it is reported in place of the line.
  template <class... Args>
  static std::string Format(std::string_view format, Args&&... args) {
    try {
      return fmt::format(fmt::runtime(format), std::forward<Args>(args)...);
    } catch (const fmt::format_error& e) {
      return std::string(format) + " [format error: " + e.what() + "]";
    }
  }

  // Sinks receive every line at or above the minimum level. Returns an id for RemoveSink.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  static LogLevel MinimumLevel();
  static void SetMinimumLevel(LogLevel level);
  // Whether lines also go to stderr (on by default; the headless runner may quieten it).
  static void SetConsole(bool on);
  // The console shows lines at or above its own level (Info by default) and at or above the
  // minimum. The game's log filter sets it; while pinned (--verbose) the filter cannot change it.
  static LogLevel ConsoleLevel();
  static void SetConsoleLevel(LogLevel level);
  static void PinConsoleLevel(LogLevel level);
  static void UnpinConsoleLevel();
  static bool ConsoleLevelPinned();

 private:
  static bool Wanted(LogLevel level);
  static void Emit(LogLevel level, std::string text);
};

// Collects log lines while alive; tests read what was logged through it.
class LogCapture {
 public:
  explicit LogCapture(LogLevel minimum = LogLevel::Debug, bool silenceConsole = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& Entries() const { return entries_; }
  bool Contains(std::string_view fragment) const;
  bool Contains(LogLevel level, std::string_view fragment) const;
  int Count(LogLevel level) const;
  void Clear() { entries_.clear(); }

 private:
  std::vector<LogEntry> entries_;
  int sinkId_;
  LogLevel previousMinimum_;
  bool previousConsole_;
};

}  // namespace Engine
