#pragma once
// The clock of the running world: frame, unscaled and fixed step lengths, game and real time.
#include <cstdint>

namespace Engine {

struct TimeState {
  float deltaTime = 0;          // scaled length of this frame
  float unscaledDeltaTime = 0;  // real length of this frame (after the hitch clamp)
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  float timeScale = 1;
  double time = 0;          // game time at the start of this frame
  double fixedTime = 0;     // game time of the last fixed step
  double unscaledTime = 0;  // real time at the start of this frame
  double realtimeSinceStartup = 0;
  double sceneLoadTime = 0;
  std::int64_t frameCount = 0;
  std::int64_t fixedStepCount = 0;
  bool inFixedStep = false;
};

// Static reads of the current world's clock, in the forms gameplay formulas use.
class Time {
 public:
  // Inside a fixed step these read the fixed step, as step code expects.
  static float DeltaTime();
  static float UnscaledDeltaTime();
  static float FixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);
  static float MaximumDeltaTime();
  static void SetMaximumDeltaTime(float seconds);
  static float TimeScale();
  // Negative or non-finite scales are refused with a log line.
  static void SetTimeScale(float scale);
  static float GameTime();
  static double GameTimeAsDouble();
  static float FixedTime();
  static float UnscaledTime();
  static float RealtimeSinceStartup();
  static float TimeSinceLevelLoad();
  static std::int64_t FrameCount();
  static bool InFixedStep();

  static TimeState& State();
};

}  // namespace Engine
