#pragma once
// The system settings: their member names are their profile keys, and the progress wipe keeps them.
#include "game/foundation/serialization/Serializable.h"

namespace Game::GlobalComponent {

enum class SystemSettingsList {
  QualityLevel = 0,
  FarClipPlane = 1,
  SoundVolume = 2,
  MusicVolume = 3,
  PerformanceDetected = 4
};

}  // namespace Game::GlobalComponent

SOLVANE_ENUM(Game::GlobalComponent::SystemSettingsList, "Game.GlobalComponent.SystemSettingsList", QualityLevel,
             FarClipPlane, SoundVolume, MusicVolume, PerformanceDetected);
