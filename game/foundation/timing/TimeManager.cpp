#include "game/foundation/timing/TimeManager.h"

#include <ctime>
#include <limits>
#include <tuple>

#include "engine/device/WallClock.h"

namespace {

// 1601-01-01 to 1970-01-01 in file-time ticks.
constexpr std::int64_t kUnixEpochTicks = 116'444'736'000'000'000;

// Stored stamps and cooldowns come from outside; saturate instead of overflowing.
std::int64_t CooldownEnd(std::int64_t start, std::int64_t cooldown) {
  std::int64_t length = 0;
  if (__builtin_mul_overflow(cooldown, TimeManager::TicksPerSecond, &length))
    length = cooldown < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  std::int64_t end = 0;
  if (__builtin_add_overflow(start, length, &end))
    end = length < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  return end;
}

// The local calendar date of a stamp; false when the platform cannot express it.
bool LocalDate(std::int64_t stamp, std::tuple<int, int, int>& date) {
  std::int64_t seconds = stamp / TimeManager::TicksPerSecond - kUnixEpochTicks / TimeManager::TicksPerSecond;
  if (stamp % TimeManager::TicksPerSecond < 0) --seconds;  // floor, so a moment before 1970 stays on its day
  auto t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return false;
  date = {local.tm_year, local.tm_mon, local.tm_mday};
  return true;
}

}  // namespace

std::int64_t TimeManager::ToFileTime(std::chrono::system_clock::time_point moment) {
  auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, TicksPerSecond>>>(
      moment.time_since_epoch());
  return ticks.count() + kUnixEpochTicks;
}

std::int64_t TimeManager::Now() { return ToFileTime(Engine::WallClock::Now()); }

bool TimeManager::OnCoolDown(std::int64_t cdStartTime, std::int64_t cooldown) {
  return Now() < CooldownEnd(cdStartTime, cooldown);
}

int TimeManager::RemainingCooldawn(std::int64_t cdStartTime, std::int64_t cooldown) {
  std::int64_t end = CooldownEnd(cdStartTime, cooldown);
  std::int64_t now = Now();
  std::int64_t left = 0;
  if (__builtin_sub_overflow(end, now, &left))
    left = end < now ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  std::int64_t seconds = left / TicksPerSecond;  // C++ division truncates toward zero
  if (seconds > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (seconds < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(seconds);
}

bool TimeManager::AnotherDay(std::int64_t cdStartTime) {
  std::tuple<int, int, int> today, stamped;
  if (!LocalDate(Now(), today)) return false;
  // A stamp too far out for the calendar: one before today counts as another day.
  if (!LocalDate(cdStartTime, stamped)) return cdStartTime < Now();
  return today > stamped;
}
