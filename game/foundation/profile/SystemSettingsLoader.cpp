/*
 * Reads the stored quality level, far clip and volumes, then hands the first two to the engine;
 * the volumes are only logged.
 */
#include "game/foundation/profile/SystemSettingsLoader.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "game/foundation/profile/BaseProfile.h"
#include "game/foundation/profile/ProfileKeys.h"
#include "game/foundation/profile/StoredRange.h"

namespace Game::GlobalComponent {

void SystemSettingsLoader::Start() {
  const int levels = static_cast<int>(Engine::QualitySettings::Names().size());
  // The highest level is the last index of the engine's name list: with 10 names, 0 to 9 are kept
  // and a stored 10 is replaced.
  const int quality = ResolveValueInRange(ProfileKeys::QualityLevel, ProfileKeys::QualityLevelDefault, 0, levels - 1);
  const int farClip = ResolveValueInRange(ProfileKeys::FarClipPlane, ProfileKeys::FarClipPlaneDefault,
                                          ProfileKeys::FarClipPlaneLowest, ProfileKeys::FarClipPlaneHighest);
  const float sound = BaseProfile::SoundVolume();
  const float music = BaseProfile::MusicVolume();

  Engine::QualitySettings::SetQualityLevel(quality);
  // Without a main camera the far clip is still checked and logged, but not applied.
  if (Engine::Camera* camera = Engine::Camera::Main()) camera->SetFarClipPlane(static_cast<float>(farClip));
  Engine::Log::Debug("Stored settings: quality level {0}, far clip {1}, sound volume {2}, music volume {3}", quality,
                     farClip, sound, music);
}

}  // namespace Game::GlobalComponent
