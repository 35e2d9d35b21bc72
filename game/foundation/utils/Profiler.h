#pragma once
// Named stopwatches for measuring stretches of code by hand.
#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Game::Character::Utils {

class Profiler {
 public:
  // Starts the key's stopwatch, or resets and restarts it.
  static void Start(std::string_view key);
  // Stops it; an unknown key does nothing.
  static void Stop(std::string_view key);
  // One line per key in the order keys were first started:
  // key + " " + whole milliseconds + " [ms] | " + whole microseconds + " [us]".
  static std::string GetResults();

 private:
  struct Stopwatch {
    std::chrono::steady_clock::duration elapsed{};
    std::chrono::steady_clock::time_point started;
    bool running = false;
  };
  static std::map<std::string, Stopwatch, std::less<>>& timeSegments();
  static std::vector<std::string>& order();
};

}  // namespace Game::Character::Utils
