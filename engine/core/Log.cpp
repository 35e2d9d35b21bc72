/*
 * Filters log lines, prints them and hands them to sinks, all from one process-wide state. Emit
 * writes an entry to stderr if the console settings allow it, then calls copies of the registered
 * sinks. LogCapture is built on the same calls: it saves the settings, changes them, registers a
 * sink, and undoes this when destroyed.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

namespace Engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::vector<std::pair<int, Log::Sink>> sinks;
  int nextId = 1;
  LogLevel minimum = LogLevel::Info;
  LogLevel consoleLevel = LogLevel::Info;
  // While set, SetConsoleLevel has no effect, but PinConsoleLevel can still change the level.
  bool consolePinned = false;
  bool console = true;
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

// Each result views a string literal, so its data() ends in a NUL; Emit relies on that when it
// prints it with %s.
std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

std::string EscapeForLog(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    // Plain char may be signed; without the cast a byte from 0x80 up could be negative and give a
    // wrong index into kHex.
    const auto b = static_cast<unsigned char>(c);
    // The backslash is escaped as well, so literal "\x0a" text in the input cannot pass for an
    // escaped newline. A real newline, 0x0a, splits into digits 0 and a.
    if (b >= 0x20 && b < 0x7f && b != '\\') {
      out.push_back(c);
    } else {
      out += "\\x";
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    }
  }
  return out;
}

std::string NameForLog(std::string_view name, std::size_t maxLength) {
  // The limit itself is refused: with 40, a name of 39 characters passes and one of 40 becomes
  // "?".
  if (name.empty() || name.size() >= maxLength) return "?";
  for (char c : name)
    if (c <= ' ' || c > '~') return "?";
  return std::string(name);
}

int Log::AddSink(Sink sink) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // Ids count up from 1 and are not reused after a removal, so an old id cannot remove a newer
  // sink.
  int id = s.nextId++;
  s.sinks.emplace_back(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.sinks, [id](const auto& p) { return p.first == id; });
}

LogLevel Log::MinimumLevel() { return State().minimum; }
void Log::SetMinimumLevel(LogLevel level) { State().minimum = level; }
void Log::SetConsole(bool on) { State().console = on; }

LogLevel Log::ConsoleLevel() { return State().consoleLevel; }
void Log::SetConsoleLevel(LogLevel level) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.consolePinned) s.consoleLevel = level;
}
void Log::PinConsoleLevel(LogLevel level) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.consoleLevel = level;
  s.consolePinned = true;
}
void Log::UnpinConsoleLevel() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // The pinned level stays in force until the next SetConsoleLevel.
  s.consolePinned = false;
}
bool Log::ConsoleLevelPinned() { return State().consolePinned; }

// A line below the minimum goes nowhere, console included, so it is not even formatted.
bool Log::Wanted(LogLevel level) { return level >= State().minimum; }

void Log::Emit(LogLevel level, std::string text) {
  auto& s = State();
  LogEntry entry{level, std::move(text)};
  // Copied under the lock, so a sink added by one of the calls below first sees the next line.
  std::vector<Sink> sinks;
  {
    std::lock_guard lock(s.mutex);
    if (s.console && level >= s.consoleLevel)
      std::fprintf(stderr, "[%s] %s\n", LogLevelName(level).data(), entry.text.c_str());
    sinks.reserve(s.sinks.size());
    for (auto& p : s.sinks) sinks.push_back(p.second);
  }
  // Sinks run outside the lock so one may log in turn without deadlock.
  for (auto& sink : sinks) sink(entry);
}

// The initialisers read the old settings before the body changes them.
LogCapture::LogCapture(LogLevel minimum, bool silenceConsole)
    : previousMinimum_(Log::MinimumLevel()), previousConsole_(State().console) {
  Log::SetMinimumLevel(minimum);
  if (silenceConsole) Log::SetConsole(false);
  // The sink captures this object's address, so the object must stay in place until the sink is
  // removed.
  sinkId_ = Log::AddSink([this](const LogEntry& e) { entries_.push_back(e); });
}

LogCapture::~LogCapture() {
  // Removed first, so that later lines no longer reach entries_. Nested captures must end in
  // reverse order, or an outer one's settings come back last.
  Log::RemoveSink(sinkId_);
  Log::SetMinimumLevel(previousMinimum_);
  Log::SetConsole(previousConsole_);
}

bool LogCapture::Contains(std::string_view fragment) const {
  for (auto& e : entries_)
    if (e.text.find(fragment) != std::string::npos) return true;
  return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  for (auto& e : entries_)
    if (e.level == level && e.text.find(fragment) != std::string::npos) return true;
  return false;
}

int LogCapture::Count(LogLevel level) const {
  int n = 0;
  // Adds 1 for an exact level match; higher levels are not counted.
  for (auto& e : entries_) n += e.level == level;
  return n;
}

}  // namespace Engine
