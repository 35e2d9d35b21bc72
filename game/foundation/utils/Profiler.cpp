/*
 * Keeps stopwatches in two function-local statics: a map for lookup by key and a list for the
 * report order. Start enters a new key in both, Stop adds the run to the map entry, and GetResults
 * walks the list. Nothing here locks, so calls must not overlap between threads.
 */
#include "game/foundation/utils/Profiler.h"

#include <fmt/format.h>

namespace Game::Character::Utils {

using Clock = std::chrono::steady_clock;

std::map<std::string, Profiler::Stopwatch, std::less<>>& Profiler::timeSegments() {
  static std::map<std::string, Stopwatch, std::less<>> segments;
  return segments;
}

std::vector<std::string>& Profiler::order() {
  static std::vector<std::string> keys;
  return keys;
}

void Profiler::Start(std::string_view key) {
  auto& segments = timeSegments();
  auto it = segments.find(key);
  if (it == segments.end()) {
    it = segments.emplace(std::string(key), Stopwatch{}).first;
    // Done only for a new key, so a restart adds no second line. GetResults dereferences its
    // lookup unchecked and relies on this pairing.
    order().emplace_back(key);
  }
  // Runs do not add up: 5 ms followed by a restarted 3 ms reports 3.
  it->second = Stopwatch{Clock::duration{}, Clock::now(), true};
}

void Profiler::Stop(std::string_view key) {
  auto& segments = timeSegments();
  auto it = segments.find(key);
  if (it == segments.end() || !it->second.running) return;
  it->second.elapsed += Clock::now() - it->second.started;
  it->second.running = false;
}

std::string Profiler::GetResults() {
  std::string out;
  const auto now = Clock::now();
  for (const std::string& key : order()) {
    const Stopwatch& s = timeSegments().find(key)->second;
    // A running stopwatch is read without being stopped.
    const Clock::duration d = s.running ? s.elapsed + (now - s.started) : s.elapsed;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(d).count();
    // Both figures are the whole span: 2500 us prints as 2 [ms] | 2500 [us].
    out += fmt::format("{} {} [ms] | {} [us]\n", key, ms, us);
  }
  return out;
}

}  // namespace Game::Character::Utils
