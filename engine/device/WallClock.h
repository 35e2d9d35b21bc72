#pragma once
// The current date and time. Tests and replays can pin it to a moment of their choice.
#include <chrono>
#include <optional>

namespace Engine {

class WallClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  static TimePoint Now();
  // Pins the clock at a moment; nothing lets it run again. Safe from any thread.
  static void Pin(std::optional<TimePoint> moment);
};

// Pins the clock for a scope and restores the previous setting afterwards.
class ScopedWallClock {
 public:
  explicit ScopedWallClock(WallClock::TimePoint moment);
  ~ScopedWallClock();
  ScopedWallClock(const ScopedWallClock&) = delete;
  ScopedWallClock& operator=(const ScopedWallClock&) = delete;
  void Set(WallClock::TimePoint moment) { WallClock::Pin(moment); }

 private:
  std::optional<WallClock::TimePoint> previous_;
};

}  // namespace Engine
