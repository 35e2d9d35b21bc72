/*
 * Returns the system time unless a moment is pinned; one mutex guards that shared pin.
 */
#include "engine/device/WallClock.h"

#include <mutex>

namespace Engine {
namespace {
std::mutex g_mutex;
std::optional<WallClock::TimePoint> g_pinned;
}  // namespace

WallClock::TimePoint WallClock::Now() {
  std::lock_guard lock(g_mutex);
  return g_pinned ? *g_pinned : std::chrono::system_clock::now();
}

void WallClock::Pin(std::optional<TimePoint> moment) {
  std::lock_guard lock(g_mutex);
  g_pinned = moment;
}

ScopedWallClock::ScopedWallClock(WallClock::TimePoint moment) {
  {
    // This lock must end before Pin, which locks the same non-recursive mutex and would otherwise
    // deadlock.
    std::lock_guard lock(g_mutex);
    previous_ = g_pinned;
  }
  WallClock::Pin(moment);
}

ScopedWallClock::~ScopedWallClock() { WallClock::Pin(previous_); }

}  // namespace Engine
