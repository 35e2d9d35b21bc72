/*
 * Plays one-shot clips at world points for whichever manager the scene has registered. Awake and
 * OnDestroy keep that registration, so Instance finds a manager only between the two.
 */
#include "game/vehicles/standins/PointSoundManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"

namespace Game::GlobalComponent {

namespace {
using Registry = Engine::SceneSingleton<PointSoundManager>;
}

PointSoundManager* PointSoundManager::Instance() { return Registry::Find(); }

void PointSoundManager::Awake() { Registry::Register(this); }
void PointSoundManager::OnDestroy() { Registry::Unregister(this); }

void PointSoundManager::PlaySoundAtPoint(Engine::Vector3 point, TypeOfSound type, float volume) {
  auto it = Sounds.find(type);
  // Calls the clip overload. A kind with no clip stays silent, yet SoundPlayed is still raised
  // below; playing by clip directly raises nothing.
  if (it != Sounds.end()) PlaySoundAtPoint(point, it->second, volume);
  SoundPlayed.Invoke(type, point);
}

void PointSoundManager::PlaySoundAtPoint(Engine::Vector3 point, const std::shared_ptr<Engine::AudioClip>& clip,
                                         float volume) {
  if (clip) Engine::AudioSource::PlayClipAtPoint(clip, point, volume);
}

void PointSoundManager::PlayRandomDriverReaction(Engine::Vector3 point, float delay) {
  // Nothing is scheduled: the delay is only written to the log.
  Engine::Log::Debug("PointSoundManager: a driver shouts in {0:.1f} s at ({1:.1f}, {2:.1f}, {3:.1f})", delay, point.x,
                     point.y, point.z);
}

}  // namespace Game::GlobalComponent
