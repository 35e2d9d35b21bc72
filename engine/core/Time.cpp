/*
 * Reads and adjusts the clock of the current world. The accessors go through State(), which picks
 * the world's TimeState or a shared idle one, so they also work with no world. While inFixedStep
 * is set, the frame deltas and GameTime switch to fixed-step values, so the same gameplay code can
 * run in either phase.
 */
#include "engine/core/Time.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Engine {

TimeState& Time::State() {
  // Settings made while there is no world land in this one object and stay there.
  static TimeState idle;
  World* w = World::Current();
  return w ? w->GetTime() : idle;
}

float Time::DeltaTime() {
  const auto& t = State();
  return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::UnscaledDeltaTime() {
  const auto& t = State();
  return t.inFixedStep ? t.fixedDeltaTime : t.unscaledDeltaTime;
}
float Time::FixedDeltaTime() { return State().fixedDeltaTime; }

void Time::SetFixedDeltaTime(float seconds) {
  // The negated comparison also rejects NaN, which compares false with everything; isfinite then
  // rejects infinity.
  if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
    Log::Error("Time: the fixed step must be a positive number of seconds, not {0}", seconds);
    return;
  }
  State().fixedDeltaTime = seconds;
}

float Time::MaximumDeltaTime() { return State().maximumDeltaTime; }

void Time::SetMaximumDeltaTime(float seconds) {
  if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
    Log::Error("Time: the maximum frame length must be a positive number of seconds, not {0}", seconds);
    return;
  }
  State().maximumDeltaTime = seconds;
}

float Time::TimeScale() { return State().timeScale; }

void Time::SetTimeScale(float scale) {
  // Zero is accepted here, unlike in the two length setters.
  if (!(scale >= 0.0f) || !std::isfinite(scale)) {
    Log::Error("Time scale must be a finite number of at least 0, not {0}", scale);
    return;
  }
  State().timeScale = scale;
}

float Time::GameTime() { return static_cast<float>(GameTimeAsDouble()); }
double Time::GameTimeAsDouble() {
  const auto& t = State();
  return t.inFixedStep ? t.fixedTime : t.time;
}
float Time::FixedTime() { return static_cast<float>(State().fixedTime); }
float Time::UnscaledTime() { return static_cast<float>(State().unscaledTime); }
float Time::RealtimeSinceStartup() { return static_cast<float>(State().realtimeSinceStartup); }
float Time::TimeSinceLevelLoad() {
  const auto& t = State();
  // Subtracted as doubles before narrowing, because near 131072 seconds a float can only step by
  // 1/64 s.
  return static_cast<float>(t.time - t.sceneLoadTime);
}
std::int64_t Time::FrameCount() { return State().frameCount; }
bool Time::InFixedStep() { return State().inFixedStep; }

}  // namespace Engine
