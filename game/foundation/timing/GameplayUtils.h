#pragma once
// Pausing and resuming the game through the time scale, and screen captures.
class GameplayUtils {
 public:
  // True while the time scale is exactly 0.
  static bool OnPause();
  // Keeps the current scale (unless already paused), stops game time, then frees unused memory.
  static void PauseGame();
  // Goes back to the scale kept by the last pause (1 when there was none).
  static void ResumeGame();

  // Captures the screen into the data folder at superSize (at least 1) times its resolution.
  static void PerformScreenshot();
  static void PerformScreenshot(int superSize);
};
