/*
 * Keeps one banner text for the whole program, where empty means hidden.
 */
#include "game/vehicles/standins/DangerIndicator.h"

#include "engine/core/Log.h"

namespace Game::UI {

namespace {
std::string& Banner() {
  static std::string text;
  return text;
}
}  // namespace

void DangerIndicator::Activate(const std::string& text) {
  // Callers may repeat the same text every step; only a change is logged.
  if (Banner() == text) return;
  Banner() = text;
  Engine::Log::Info("Danger: {0}", text);
}

void DangerIndicator::Deactivate() { Banner().clear(); }

const std::string& DangerIndicator::Shown() { return Banner(); }

}  // namespace Game::UI
