#pragma once
// Cooldown and day-change tests on stored time stamps. A stamp is a file time: 100-nanosecond
// intervals since 1601-01-01 00:00 UTC; a cooldown is in whole seconds.
#include <chrono>
#include <cstdint>

class TimeManager {
 public:
  static constexpr std::int64_t TicksPerSecond = 10'000'000;

  // The current moment as a stamp.
  static std::int64_t Now();
  static std::int64_t ToFileTime(std::chrono::system_clock::time_point moment);

  // True while now is before the end of the cooldown.
  static bool OnCoolDown(std::int64_t cdStartTime, std::int64_t cooldown);
  // Whole seconds to the end, truncated toward zero: 0 in the last second and in the first second
  // after the end, negative later.
  static int RemainingCooldawn(std::int64_t cdStartTime, std::int64_t cooldown);
  // True when today's local date is later than the local date of the stamp.
  static bool AnotherDay(std::int64_t cdStartTime);
};
