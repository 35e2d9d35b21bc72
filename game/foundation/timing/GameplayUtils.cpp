#include "game/foundation/timing/GameplayUtils.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/core/Time.h"
#include "engine/device/Memory.h"
#include "engine/device/WallClock.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/storage/DataFolder.h"

namespace {

// Kept per world, so a new run (or test) starts from a scale of 1.
struct PauseState {
  float _currentTimeScale = 1;
};

PauseState& State() { return Engine::PlainSingleton<PauseState>::Instance(); }

// The data folder + "/screen-" + width x height at s times the screen + "-" + local yyMMdd-hhmmss (12-hour clock).
std::string ScreenshotPath(int s) {
  std::time_t now = std::chrono::system_clock::to_time_t(Engine::WallClock::Now());
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%y%m%d-%I%M%S", &local);
  return fmt::format("{}/screen-{}x{}-{}.png", Engine::DataFolder::Path().string(), Engine::Screen::Width() * s,
                     Engine::Screen::Height() * s, stamp);
}

}  // namespace

bool GameplayUtils::OnPause() { return Engine::Time::TimeScale() == 0.0f; }

void GameplayUtils::PauseGame() {
  float scale = Engine::Time::TimeScale();
  if (scale > 0) State()._currentTimeScale = scale;
  Engine::Time::SetTimeScale(0);
  Engine::Memory::ReleaseUnused();
}

void GameplayUtils::ResumeGame() {
  // TODO: clear SoundManager::GameSoundMuted first, once the sound manager exists.
  Engine::Time::SetTimeScale(State()._currentTimeScale);
}

void GameplayUtils::PerformScreenshot() { PerformScreenshot(1); }

void GameplayUtils::PerformScreenshot(int superSize) {
  int s = std::max(1, superSize);
  std::string path = ScreenshotPath(s);
  // A capture that saves nothing logs the path and the reason itself.
  if (Engine::ScreenCapture::CaptureScreenshot(path, s)) Engine::Log::Info("Screenshot saved to location: {0}", path);
}
