/*
 * Shifts the engine's level down by six and clamps it: 8 gives 2, 3 gives 0.
 */
#include "game/foundation/quality/QualityManager.h"

#include <algorithm>

#include "engine/render/RenderSettings.h"

namespace Game::GlobalComponent {

int QualityManager::QualityLvl() {
  return std::clamp(Engine::QualitySettings::GetQualityLevel() - FirstGameLevel, 0, HighestGameLevel);
}

}  // namespace Game::GlobalComponent
