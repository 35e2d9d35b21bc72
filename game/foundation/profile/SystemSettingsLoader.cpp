#include "game/foundation/profile/SystemSettingsLoader.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "game/foundation/profile/BaseProfile.h"
#include "game/foundation/profile/ProfileKeys.h"

namespace Game::GlobalComponent {

void SystemSettingsLoader::Start() {
  const int quality = BaseProfile::ResolveValue(ProfileKeys::QualityLevel, ProfileKeys::QualityLevelDefault);
  const int farClip = BaseProfile::ResolveValue(ProfileKeys::FarClipPlane, ProfileKeys::FarClipPlaneDefault);
  const float sound = BaseProfile::SoundVolume();
  const float music = BaseProfile::MusicVolume();

  const int levels = static_cast<int>(Engine::QualitySettings::Names().size());
  if (quality >= 0 && quality < levels) {
    Engine::QualitySettings::SetQualityLevel(quality);
  } else {
    Engine::Log::Debug("Stored quality level {0} is not one of the engine's {1} levels; kept {2}", quality, levels,
                       Engine::QualitySettings::GetQualityLevel());
  }
  if (Engine::Camera* camera = Engine::Camera::Main()) camera->SetFarClipPlane(static_cast<float>(farClip));
  Engine::Log::Debug("Stored settings: quality level {0}, far clip {1}, sound volume {2}, music volume {3}", quality,
                     farClip, sound, music);
}

}  // namespace Game::GlobalComponent
