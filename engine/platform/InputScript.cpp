/*
 * Turns a text of timed key, touch and mouse events into calls on the input system. Parse splits
 * each line into words, has Check vet them and sorts the events by time; Load does the same for
 * text read from a path. Poll takes the current time, moves the drags under way and then has Fire
 * carry out the events now due. Fire relies on Check having proved the word counts, so it indexes
 * the arguments without testing again.
 */
#include "engine/platform/InputScript.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/math/Mathf.h"
#include "engine/render/Screen.h"

namespace Engine {
namespace {

// The offset lets 'key type' take the rest of its line as written, inner spaces included.
struct Word {
  std::string text;
  std::size_t end;  // offset just past the word in its line
};

std::vector<Word> Words(std::string_view line) {
  std::vector<Word> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    std::size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    // Blanks at the end of the line leave start at its end, and this test keeps them from adding
    // an empty word.
    if (i > start) out.push_back({std::string(line.substr(start, i - start)), i});
  }
  return out;
}

// True only when the whole text is one finite number, so '1.5x', 'inf' and an empty text are
// refused. The locale plays no part: the decimal sign is a point everywhere. On false, out may
// still have been written.
bool ParseDouble(std::string_view s, double& out) {
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(out);
}

bool ParseInt(std::string_view s, int& out) {
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size();
}

// Far beyond any screen, and still well inside a float.
constexpr double kMaxPixels = 1e6;

// A coordinate in pixels, or "N%" of the screen side.
bool ValidCoord(std::string_view s) {
  // A percentage may reach 10000 either way, which is 100 times the side; a plain number may reach
  // 1000000. Negative values pass, so a point may lie off the screen.
  bool percent = !s.empty() && s.back() == '%';
  if (percent) s.remove_suffix(1);
  double v;
  return ParseDouble(s, v) && std::fabs(v) <= (percent ? kMaxPixels / 100 : kMaxPixels);
}

// Splits off the percent sign just as ValidCoord does, so what passed there converts here. With a
// side of 1280, '25%' gives 320 and '25' gives 25.
float Coord(std::string_view s, float side) {
  bool percent = !s.empty() && s.back() == '%';
  if (percent) s.remove_suffix(1);
  double v = 0;
  ParseDouble(s, v);
  return static_cast<float>(percent ? v / 100.0 * side : v);
}

// Needs words at first and first + 1, which Check has made sure of. Percentages of x go by the
// width, those of y by the height.
Vector2 Point(const std::vector<std::string>& args, std::size_t first, Vector2 screen) {
  return {Coord(args[first], screen.x), Coord(args[first + 1], screen.y)};
}

int MouseButton(std::string_view s) {
  if (s == "left" || s == "0") return 0;
  if (s == "right" || s == "1") return 1;
  if (s == "middle" || s == "2") return 2;
  return -1;
}

int Finger(const std::string& s) {
  int f = -1;
  ParseInt(s, f);
  return f;
}

// The most words after the action each event takes; more is an extra word, named as such.
std::size_t MostArgs(const ScriptedInputEvent& e) {
  static const struct {
    const char* device;
    const char* action;
    std::size_t most;
  } table[] = {
      {"key", "down", 1},   {"key", "up", 1},   {"key", "press", 1},    {"touch", "down", 3}, {"touch", "move", 3},
      {"touch", "tap", 3},  {"touch", "up", 3}, {"touch", "cancel", 1}, {"touch", "drag", 6}, {"mouse", "move", 2},
      {"mouse", "down", 1}, {"mouse", "up", 1}, {"mouse", "click", 3},  {"mouse", "drag", 6}, {"mouse", "scroll", 2},
  };
  for (const auto& row : table)
    if (e.device == row.device && e.action == row.action) return row.most;
  // 'key type' and unknown devices or actions have no row, so no word of theirs counts as extra
  // and Check goes on to its more telling messages.
  return SIZE_MAX;
}

// Empty when the event is well formed, else the reason.
std::string Check(const ScriptedInputEvent& e) {
  const auto& a = e.args;
  // Tested first, so an overlong line names the word at fault instead of the general usage. 'mouse
  // down left 5' may have one word, has two, and the message names '5'.
  if (std::size_t most = MostArgs(e); a.size() > most)
    return "extra word '" + NameForLog(a[most]) + "' after '" + e.device + " " + e.action + "'";
  // Reads the words without looking at their number, so callers must test a.size() first and let
  // && stop them here. The same holds for duration below.
  auto coords = [&](std::size_t first, std::size_t count) {
    for (std::size_t i = first; i < first + count; ++i)
      if (!ValidCoord(a[i])) return false;
    return true;
  };
  auto duration = [&](std::size_t i) {
    double d;
    return ParseDouble(a[i], d) && d >= 0;
  };
  if (e.device == "key") {
    if (e.action == "type") return a.empty() ? "'key type' needs some text" : "";
    if (e.action != "down" && e.action != "up" && e.action != "press")
      return "a key event is 'press', 'type', 'down' or 'up'";
    if (a.size() != 1 || KeyCodeFromName(a[0]) == KeyCode::None)
      return "unknown key '" + (a.empty() ? std::string() : NameForLog(a[0])) + "'";
    return "";
  }
  if (e.device == "touch") {
    if (a.empty() || Finger(a[0]) < 0) return "a touch event starts with a finger id (0, 1, ...)";
    if (Finger(a[0]) >= InputScript::MaxFingers)
      return "finger " + a[0] + " is beyond the " + std::to_string(InputScript::MaxFingers) +
             " touches a device reports (finger ids 0 to " + std::to_string(InputScript::MaxFingers - 1) + ")";
    if (e.action == "down" || e.action == "move" || e.action == "tap")
      return a.size() == 3 && coords(1, 2) ? "" : "'touch " + e.action + "' takes <finger> <x> <y>";
    if (e.action == "up")
      return a.size() == 1 || (a.size() == 3 && coords(1, 2)) ? "" : "'touch up' takes <finger> [<x> <y>]";
    if (e.action == "cancel") return a.size() == 1 ? "" : "'touch cancel' takes <finger>";
    // Word 0 is the finger, words 1 to 4 are the two points and word 5 is the time, which may be
    // zero.
    if (e.action == "drag")
      return a.size() == 6 && coords(1, 4) && duration(5) ? ""
                                                          : "'touch drag' takes <finger> <x0> <y0> <x1> <y1> <seconds>";
    return "a touch event is 'down', 'move', 'up', 'cancel', 'tap' or 'drag'";
  }
  if (e.device == "mouse") {
    if (e.action == "move") return a.size() == 2 && coords(0, 2) ? "" : "'mouse move' takes <x> <y>";
    if (e.action == "scroll") {
      double d;
      return (a.size() == 1 || a.size() == 2) &&
                     std::all_of(a.begin(), a.end(),
                                 [&](auto& s) { return ParseDouble(s, d) && std::fabs(d) <= kMaxPixels; })
                 ? ""
                 : "'mouse scroll' takes <dy> [<dx>]";
    }
    // The action is judged before the button, so a misspelt action is not reported as an unknown
    // button.
    if (e.action != "down" && e.action != "up" && e.action != "click" && e.action != "drag")
      return "a mouse event is 'move', 'down', 'up', 'click', 'drag' or 'scroll'";
    if (a.empty() || MouseButton(a[0]) < 0)
      return "unknown mouse button '" + (a.empty() ? std::string() : NameForLog(a[0])) + "'";
    if (e.action == "click")
      return a.size() == 1 || (a.size() == 3 && coords(1, 2)) ? "" : "'mouse click' takes <button> [<x> <y>]";
    if (e.action == "drag")
      return a.size() == 6 && coords(1, 4) && duration(5) ? ""
                                                          : "'mouse drag' takes <button> <x0> <y0> <x1> <y1> <seconds>";
    return a.size() == 1 ? "" : "'mouse " + e.action + "' takes <button>";
  }
  return "unknown device '" + NameForLog(e.device) + "'";
}

}  // namespace

// The first bad line ends the parse with no script at all. Lines count from 1, blank and comment
// lines included, so the number in the message matches an editor's. A text with no events gives a
// valid, empty script.
std::optional<InputScript> InputScript::Parse(std::string_view text, std::string& error) {
  InputScript script;
  int lineNo = 0;
  // Editors on some systems start UTF-8 text with a byte-order mark.
  std::size_t pos = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    // The cut comes before the words are split, so a # also ends the text of 'key type', which
    // therefore cannot contain one.
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    auto words = Words(line);
    if (words.empty()) {
      if (end == text.size()) break;
      continue;
    }
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return std::nullopt;
    };
    if (words.size() < 3) return fail("expected '<seconds> <device> <action> ...'");
    double t = 0;
    if (!ParseDouble(words[0].text, t) || t < 0)
      return fail("'" + NameForLog(words[0].text) + "' is not a time in seconds");
    ScriptedInputEvent e{t, words[1].text, words[2].text, {}, lineNo};
    if (e.device == "key" && e.action == "type") {
      // The typed text becomes a single argument, trimmed only at its ends: two spaces between
      // words stay two. Trimming also drops the carriage return of a Windows line ending.
      std::string_view rest = line.substr(words[2].end);
      while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) rest.remove_prefix(1);
      while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.remove_suffix(1);
      // Blanks alone add no argument, which Check then reports as missing text.
      if (!rest.empty()) e.args.emplace_back(rest);
    } else {
      for (std::size_t i = 3; i < words.size(); ++i) e.args.push_back(words[i].text);
    }
    if (std::string why = Check(e); !why.empty()) return fail(why);
    script.events_.push_back(std::move(e));
    if (end == text.size()) break;
  }
  // Lines may stand in any order. The sort must be stable so that events with the same time fire
  // as written, such as a 'down' followed by its 'up'.
  std::stable_sort(script.events_.begin(), script.events_.end(),
                   [](const auto& a, const auto& b) { return a.time < b.time; });
  return script;
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string& error) {
  // The script is named on the command line, so a pipe (--input <(...)) is as welcome as a file:
  // it is read as a stream, and an endless one ends at the limit.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal can interrupt the read before any data arrives; that is no failure, so it is tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The message is built before the close, which could overwrite errno.
      error = "cannot read " + path + ": " + std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    // Tested before appending, so the text never outgrows MaxBytes; exactly that many bytes still
    // pass.
    if (text.size() + static_cast<std::size_t>(n) > MaxBytes) {
      error =
          path + ": longer than " + std::to_string(MaxBytes / (1024 * 1024)) + " MiB, the most an input script may be";
      ::close(fd);
      return std::nullopt;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  auto script = Parse(text, error);
  if (!script) error = path + ": " + error;
  return script;
}

void InputScript::Poll(double realtime, InputSystem& input) {
  // Drags under way take one step per frame; those that start below wait for the next frame.
  for (auto it = drags_.begin(); it != drags_.end();) {
    // The share of the path covered, counted from the scripted time and not from the frame that
    // started the drag. A drag of 0.5 s from 2.0 is at 0.4 when realtime is 2.2. A zero duration
    // skips the division and goes straight to the end, and the clamp makes a late frame stop there
    // too.
    double s = it->duration > 0 ? std::clamp((realtime - it->start) / it->duration, 0.0, 1.0) : 1.0;
    Vector2 p = Vector2::Lerp(it->from, it->to, static_cast<float>(s));
    bool done = s >= 1.0 - 1e-9;
    if (it->touch) {
      input.TouchMove(it->id, p);
      if (done) input.TouchUp(it->id, it->to);
    } else {
      // The release carries no position, so the pointer must reach its place first.
      input.MoveMouse(p);
      if (done) input.ReleaseMouseButton(it->id);
    }
    // Erasing gives the element after the removed one, so the loop goes on without using a dead
    // iterator.
    it = done ? drags_.erase(it) : it + 1;
  }
  // next_ only moves forward, so an event fires once, and after a long frame all the overdue ones
  // fire in this call. The small margin accepts a time that rounding has left just short of the
  // event's.
  while (next_ < events_.size() && events_[next_].time <= realtime + 1e-9) {
    const auto& e = events_[next_++];
    Fire(e, input);
    Log::Debug("input script: {0} {1} {2}", e.time, e.device, e.action);
  }
}

void InputScript::Fire(const ScriptedInputEvent& e, InputSystem& input) {
  const auto& a = e.args;
  // Read anew for each event, so percentages follow the screen's size at that moment. A drag fixes
  // both its ends here, and a later resize does not move them.
  const Vector2 screen{static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
  if (e.device == "key") {
    if (e.action == "type") {
      input.TypeText(a[0]);
      return;
    }
    KeyCode k = KeyCodeFromName(a[0]);
    // 'press' is neither 'up' nor 'down', so it passes both tests and the key goes down and up
    // within one call.
    if (e.action != "up") input.PressKey(k);
    if (e.action != "down") input.ReleaseKey(k);
  } else if (e.device == "touch") {
    int f = Finger(a[0]);
    if (e.action == "down") {
      input.TouchDown(f, Point(a, 1, screen));
    } else if (e.action == "move") {
      input.TouchMove(f, Point(a, 1, screen));
    } else if (e.action == "up") {
      if (a.size() == 3) {
        input.TouchUp(f, Point(a, 1, screen));
      } else {
        input.TouchUp(f);
      }
    } else if (e.action == "cancel") {
      input.TouchCancel(f);
    } else if (e.action == "tap") {
      input.TouchDown(f, Point(a, 1, screen));
      input.TouchUp(f, Point(a, 1, screen));
    } else if (e.action == "drag") {
      // Keeping e.time as the start lets a drag that fired late catch up at its next step.
      Drag d{true, f, Point(a, 1, screen), Point(a, 3, screen), e.time, 0};
      ParseDouble(a[5], d.duration);
      input.TouchDown(f, d.from);
      drags_.push_back(d);
    }
  } else if (e.device == "mouse") {
    if (e.action == "move") {
      input.MoveMouse(Point(a, 0, screen));
    } else if (e.action == "scroll") {
      double dy = 0, dx = 0;
      ParseDouble(a[0], dy);
      if (a.size() > 1) ParseDouble(a[1], dx);
      // The script gives the vertical amount first, the vector holds it second: 'mouse scroll -3
      // 1' becomes {1, -3}.
      input.ScrollMouse({static_cast<float>(dx), static_cast<float>(dy)});
    } else {
      int b = MouseButton(a[0]);
      if (e.action == "down") {
        input.PressMouseButton(b);
      } else if (e.action == "up") {
        input.ReleaseMouseButton(b);
      } else if (e.action == "click") {
        // Without a position the click lands wherever the pointer already is.
        if (a.size() == 3) input.MoveMouse(Point(a, 1, screen));
        input.PressMouseButton(b);
        input.ReleaseMouseButton(b);
      } else if (e.action == "drag") {
        Drag d{false, b, Point(a, 1, screen), Point(a, 3, screen), e.time, 0};
        ParseDouble(a[5], d.duration);
        // Moving before pressing puts the button down at the start of the path, not where the
        // pointer was left.
        input.MoveMouse(d.from);
        input.PressMouseButton(b);
        drags_.push_back(d);
      }
    }
  }
}

}  // namespace Engine
