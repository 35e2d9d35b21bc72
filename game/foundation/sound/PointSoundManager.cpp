/*
 * Starts one-shot clips at a point through the engine's audio source; the component registers
 * itself on waking and unregisters on destruction, and Instance looks it up there.
 */
#include "game/foundation/sound/PointSoundManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"

namespace Game::GlobalComponent {

namespace {
using Registry = Engine::SceneSingleton<PointSoundManager>;
}

PointSoundManager* PointSoundManager::Instance() {
  PointSoundManager* found = Registry::Find();
  if (!found) Engine::Log::Error("PointSoundManager is no initialized");
  return found;
}

void PointSoundManager::Play3DSoundOnPoint(Engine::Vector3 position, std::shared_ptr<Engine::AudioClip> clip) {
  // A null clip is dropped before the count, so played leaves it out.
  if (!clip) return;
  ++played;
  Engine::AudioSource::PlayClipAtPoint(std::move(clip), position, Volume);
}

void PointSoundManager::Awake() { Registry::Register(this); }
void PointSoundManager::OnDestroy() { Registry::Unregister(this); }

}  // namespace Game::GlobalComponent
