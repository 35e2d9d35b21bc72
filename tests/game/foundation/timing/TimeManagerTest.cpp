/*
 * Checks the conversion of wall-clock time to 64-bit tick stamps, and the cooldown and day-change
 * answers worked out from them. Local builds a stamp from a calendar date in the machine's own
 * time zone, and At turns a stamp back into a clock moment, so ScopedWallClock can pin the present
 * to it. The pin must be in place before a function that reads the clock is called.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ctime>

#include "engine/device/WallClock.h"
#include "game/foundation/timing/TimeManager.h"

using namespace Engine;

namespace {

constexpr std::int64_t kSecond = TimeManager::TicksPerSecond;

// A local date and time as a stamp.
std::int64_t Local(int year, int month, int day, int hour, int minute, int second = 0) {
  std::tm t{};
  // std::tm counts years from 1900 and months from zero, so June 2024 is stored as 124 and 5.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // A negative value lets mktime work out whether daylight saving applies; zero would put summer
  // dates an hour off in zones that use it.
  t.tm_isdst = -1;
  return TimeManager::ToFileTime(std::chrono::system_clock::from_time_t(std::mktime(&t)));
}

// A stamp as a moment of the wall clock.
WallClock::TimePoint At(std::int64_t stamp) {
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, TimeManager::TicksPerSecond>>;
  // Taking away the stamp of the clock's own epoch leaves the ticks since that epoch.
  return WallClock::TimePoint(std::chrono::duration_cast<WallClock::TimePoint::duration>(
      Ticks(stamp - TimeManager::ToFileTime(WallClock::TimePoint{}))));
}

struct CooldownCase {
  const char* name;
  std::int64_t offsetFromEnd;  // now - end, in ticks
  int remaining;
  bool onCooldown;
};

}  // namespace

TEST(TimeManager, FileTimesCountFrom1601) {
  // From the start of 1601 to 1970 is 134,774 days, or 11,644,473,600 seconds, at ten million
  // ticks each.
  EXPECT_EQ(TimeManager::ToFileTime(std::chrono::system_clock::from_time_t(0)), 116444736000000000);
}

TEST(TimeManager, RemainingCooldownTruncatesTowardZeroAroundTheEnd) {
  const CooldownCase cases[] = {
      {"1.5 s left", -15 * kSecond / 10, 1, true},
      {"0.5 s left", -5 * kSecond / 10, 0, true},
      {"one tick left", -1, 0, true},
      {"exact end", 0, 0, false},
      {"0.5 s after", 5 * kSecond / 10, 0, false},
      {"1.5 s after", 15 * kSecond / 10, -1, false},
  };
  const std::int64_t now = Local(2024, 6, 15, 10, 0);
  ScopedWallClock clock(At(now));
  const std::int64_t cooldown = 3600;
  for (const CooldownCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Works back from the wanted end: an offset of minus 1.5 s puts the end 1.5 s ahead of now,
    // and the start lies 3600 s before that.
    std::int64_t start = now - c.offsetFromEnd - cooldown * kSecond;
    EXPECT_EQ(TimeManager::RemainingCooldawn(start, cooldown), c.remaining);
    // Zero seconds remaining does not mean finished: with half a second left the count is 0 but
    // the cooldown still holds.
    EXPECT_EQ(TimeManager::OnCoolDown(start, cooldown), c.onCooldown);
  }
}

TEST(TimeManager, OutOfRangeStampsAndCooldownsSaturate) {
  ScopedWallClock clock(At(Local(2024, 6, 15, 10, 0)));
  const std::int64_t now = TimeManager::Now();
  // This many seconds, turned into ticks, would not fit in 64 bits.
  EXPECT_TRUE(TimeManager::OnCoolDown(now, INT64_MAX));
  EXPECT_EQ(TimeManager::RemainingCooldawn(now, INT64_MAX), INT_MAX);
  EXPECT_FALSE(TimeManager::OnCoolDown(INT64_MIN, 10));
  EXPECT_EQ(TimeManager::RemainingCooldawn(INT64_MIN, -5), INT_MIN);
}

TEST(TimeManager, AnotherDayComparesLocalDates) {
  struct Case {
    const char* name;
    std::int64_t stamp;
    bool another;
  };
  const std::int64_t now = Local(2024, 6, 15, 10, 0);
  ScopedWallClock clock(At(now));
  // Only an earlier local date counts as another day, so tomorrow gives false. The year takes part
  // too.
  const Case cases[] = {
      {"a minute before midnight yesterday", Local(2024, 6, 15, 0, 0) - 60 * kSecond, true},
      {"this morning", Local(2024, 6, 15, 7, 30), false},
      {"just after midnight today", Local(2024, 6, 15, 0, 0, 1), false},
      {"later today", Local(2024, 6, 15, 23, 59), false},
      {"tomorrow", Local(2024, 6, 16, 8, 0), false},
      {"a year ago on this date", Local(2023, 6, 15, 10, 0), true},
      {"never stamped", 0, true},
  };
  for (const Case& c : cases) EXPECT_EQ(TimeManager::AnotherDay(c.stamp), c.another) << c.name;
}

TEST(TimeManager, NowFollowsThePinnedClock) {
  const std::int64_t stamp = Local(2030, 1, 2, 3, 4, 5);
  ScopedWallClock clock(At(stamp));
  EXPECT_EQ(TimeManager::Now(), stamp);
}
