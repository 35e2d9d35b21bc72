#include "engine/platform/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace Engine {
namespace {

std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

}  // namespace

std::optional<InputScript> InputScript::Parse(std::string_view text, std::string& error) {
  InputScript script;
  int lineNo = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    auto words = Words(line);
    if (words.empty()) continue;
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return std::nullopt;
    };
    if (words.size() < 3) return fail("expected '<seconds> <device> <action> ...'");
    double t = 0;
    auto [ptr, ec] = std::from_chars(words[0].data(), words[0].data() + words[0].size(), t);
    if (ec != std::errc() || ptr != words[0].data() + words[0].size() || !std::isfinite(t) || t < 0)
      return fail("'" + words[0] + "' is not a time in seconds");
    ScriptedInputEvent e{t, words[1], words[2], {words.begin() + 3, words.end()}, lineNo};
    if (e.device == "key") {
      if (e.action != "down" && e.action != "up") return fail("a key event is 'down' or 'up'");
      if (e.args.size() != 1 || KeyCodeFromName(e.args[0]) == KeyCode::None)
        return fail("unknown key '" + (e.args.empty() ? std::string() : e.args[0]) + "'");
    } else {
      return fail("unknown device '" + e.device + "'");
    }
    script.events_.push_back(std::move(e));
    if (end == text.size()) break;
  }
  std::stable_sort(script.events_.begin(), script.events_.end(),
                   [](const auto& a, const auto& b) { return a.time < b.time; });
  return script;
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  auto script = Parse(ss.str(), error);
  if (!script) error = path + ": " + error;
  return script;
}

void InputScript::Poll(double realtime, InputSystem& input) {
  while (next_ < events_.size() && events_[next_].time <= realtime + 1e-9) {
    const auto& e = events_[next_++];
    if (e.device == "key") {
      KeyCode k = KeyCodeFromName(e.args[0]);
      if (e.action == "down") {
        input.PressKey(k);
      } else {
        input.ReleaseKey(k);
      }
    }
    Log::Debug("input script: {0} {1} {2}", e.time, e.device, e.action);
  }
}

}  // namespace Engine
