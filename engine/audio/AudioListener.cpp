/*
 * Passes the global volume to the current AudioSystem and registers enabled listeners with it.
 * Without a system, Volume reads 1 and SetVolume does nothing.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"

namespace Engine {

float AudioListener::Volume() {
  AudioSystem* s = AudioSystem::Current();
  return s ? s->ListenerVolume() : 1.0f;
}

void AudioListener::SetVolume(float volume) {
  if (AudioSystem* s = AudioSystem::Current()) s->SetListenerVolume(volume);
}

void AudioListener::OnEnable() {
  // Remembered so OnDisable leaves the system that was joined.
  system_ = AudioSystem::Current();
  if (system_) system_->Add(this);
}

void AudioListener::OnDisable() {
  if (system_) system_->Remove(this);
  system_ = nullptr;
}

}  // namespace Engine
