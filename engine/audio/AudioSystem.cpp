/*
 * Runs the audio clock and turns the enabled sources into a list of voices for a backend. Each
 * Render advances the clock, places the ears, steps the sources, which call back into Emit, marks
 * the loudest voices audible and syncs the backend. Sources and listeners register themselves
 * through Add and Remove, and the lists hold plain pointers, so each must be removed before it
 * goes. Pausing the application stops both the clock and the syncs.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenALBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/TextResources.h"

namespace Engine {

// Copies the list, because the span views storage that the next Render clears.
void SilentBackend::Sync(std::span<const AudioVoice> voices) {
  voices_.assign(voices.begin(), voices.end());
  ++syncs_;
}

AudioSystem::AudioSystem(World& world) : world_(world), backend_(std::make_unique<SilentBackend>()) {
  // The callback captures this, so it is registered under this as its key and the destructor
  // removes it.
  world_.applicationPaused.Add([this](bool paused) { SetApplicationPaused(paused); }, this);
  constexpr const char* kMixerFile = "data/sounds/mixer.json";
  // When no file is located the mixer stays empty without an error; only a file that cannot be
  // read or parsed is logged.
  if (auto file = TextResources::Locate(kMixerFile)) {
    std::string reason;
    auto text = ReadWholeFile(*file, &reason, AudioMixer::kMaxFileBytes);
    if (!text || !mixer_.Load(*text, reason))
      Log::Error("audio: {0}: {1}; no mixer groups", kMixerFile, reason.empty() ? "cannot be read" : reason);
  }
}

AudioSystem::~AudioSystem() { world_.applicationPaused.RemoveAll(this); }

AudioSystem* AudioSystem::Current() {
  World* w = World::Current();
  return w ? &w->GetSystem<AudioSystem>() : nullptr;
}

float AudioSystem::DistanceAttenuation(AudioRolloffMode mode, float minDistance, float maxDistance, float distance) {
  // The floor keeps the division below defined for a minimum distance of 0, and hi is never below
  // lo.
  const float lo = std::max(minDistance, 1e-4f);
  const float hi = std::max(maxDistance, lo);
  if (distance <= lo) return 1;
  // From 1 to 11, a distance of 6 gives 0.5. If both distances are equal, anything beyond them is
  // silent, which avoids dividing by zero.
  if (mode == AudioRolloffMode::Linear) return hi > lo ? std::clamp((hi - distance) / (hi - lo), 0.0f, 1.0f) : 0.0f;
  // With 1 and 500, a distance of 10 gives 0.1, and from 500 on it stays at 0.002.
  return lo / std::min(distance, hi);
}

std::unique_ptr<AudioBackend> AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  if (!backend) backend = std::make_unique<SilentBackend>();
  std::swap(backend, backend_);
  // A backend installed during a pause must be told, since SetApplicationPaused passes on changes
  // only. After the swap, the local holds the old backend for the caller.
  backend_->SetPaused(paused_);
  Log::Info("audio: {0} backend", std::string(backend_->Name()));
  return backend;
}

void AudioSystem::SetListenerVolume(float volume) {
  listenerVolume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

// The pointer leads into voices_, so it holds only until the next Render or the removal of a
// source.
const AudioVoice* AudioSystem::VoiceOf(const AudioSource* source) const {
  for (const AudioVoice& v : voices_)
    if (v.source == source && !v.oneShot) return &v;
  return nullptr;
}

void AudioSystem::Add(AudioSource* source) {
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioSystem::Remove(AudioSource* source) {
  std::erase(sources_, source);
  // The voice list outlives the frame for readers; no pointer to a gone source may stay in it.
  std::erase_if(voices_, [source](const AudioVoice& v) { return v.source == source; });
}

void AudioSystem::Add(AudioListener* listener) {
  if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return;
  if (!listeners_.empty())
    Log::Warning("audio: {0}: a second audio listener is ignored; {1} is the one that hears", listener->Name(),
                 listeners_.front()->Name());
  // An ignored listener still queues, so it takes over when those before it are removed.
  listeners_.push_back(listener);
}

void AudioSystem::Remove(AudioListener* listener) { std::erase(listeners_, listener); }

void AudioSystem::SetApplicationPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  Log::Debug("audio: {0}", paused ? "paused with the application" : "resumed with the application");
  backend_->SetPaused(paused);
}

void AudioSystem::Emit(const AudioSource& s, Vector3 sourcePosition, const AudioClip& clip, double position,
                       float scale, std::uint64_t id, bool loop, bool oneShot) {
  AudioVoice v;
  v.id = id;
  v.source = &s;
  v.clip = &clip;
  v.position = position;
  v.pitch = s.pitch_;
  v.loop = loop;
  v.oneShot = oneShot;
  // The inverse rotation brings the offset into the listener's space, where x is right and z is
  // forward.
  const Vector3 rel = ears_.inverseRotation * (sourcePosition - ears_.position);
  v.distance = rel.Magnitude();
  // A source at the ears has no direction, so the default, straight ahead, stays and nothing is
  // divided by zero.
  if (v.distance > 1e-5f) v.direction = rel / v.distance;
  const float blend = s.spatialBlend_;
  const float distanceGain = DistanceAttenuation(s.rolloff_, s.minDistance_, s.maxDistance_, v.distance);
  const float group = s.group_ ? s.group_->EffectiveVolume() : 1.0f;
  // Blend mixes full gain with distance gain: volume 0.5, group 0.8, scale and listener 1, blend
  // 0.5 and distance gain 0.1 give 0.4 x 0.55 = 0.22. A muted voice is still emitted, at gain 0,
  // so it keeps its place in time.
  v.gain = s.mute_ ? 0.0f : s.volume_ * scale * group * listenerVolume_ * ((1 - blend) + blend * distanceGain);
  v.pan = blend * v.direction.x;
  v.spatialBlend = blend;
  voices_.push_back(v);
}

void AudioSystem::ChooseAudible() {
  // Voices start out audible, so at or under the limit there is nothing to mark.
  if (voices_.size() <= static_cast<std::size_t>(kMaxVoices)) return;
  order_.resize(voices_.size());
  for (std::uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
  // Loudest first; equal gains keep the sources' order, so every run picks the same voices.
  auto louder = [this](std::uint32_t a, std::uint32_t b) {
    return voices_[a].gain != voices_[b].gain ? voices_[a].gain > voices_[b].gain : a < b;
  };
  // Only the split at kMaxVoices matters, so a partial ordering of indices is enough, and voices_
  // itself keeps its order.
  std::nth_element(order_.begin(), order_.begin() + kMaxVoices, order_.end(), louder);
  for (std::size_t i = kMaxVoices; i < order_.size(); ++i) voices_[order_[i]].audible = false;
}

void AudioSystem::Render() {
  // Returning before the clock moves keeps scheduled starts from falling due during the pause; the
  // last voices stay readable.
  if (paused_) return;
  const double c0 = clock_;
  clock_ += world_.GetTime().unscaledDeltaTime;
  if (AudioListener* ears = Listener()) {
    ears_.position = ears->transform()->Position();
    ears_.inverseRotation = Quaternion::Inverse(ears->transform()->Rotation());
  } else {
    ears_ = Ears{};
  }
  // Cleared before the sources step, as each Step appends through Emit; audibility can be judged
  // only once all have done so.
  voices_.clear();
  for (std::size_t i = 0; i < sources_.size(); ++i) sources_[i]->Step(c0, clock_, *this);
  ChooseAudible();
  backend_->Sync(voices_);
}

double Audio::ClockTime() {
  AudioSystem* s = AudioSystem::Current();
  return s ? s->ClockTime() : 0.0;
}

// True means the name is known, not that a device opened: "openal" falls back to the silent
// backend and still returns true.
bool Audio::UseBackend(World& world, std::string_view name) {
  AudioSystem& system = world.GetSystem<AudioSystem>();
  if (name == "silent") {
    system.SetBackend(std::make_unique<SilentBackend>());
    return true;
  }
  if (name != "openal") return false;
  std::string reason;
  auto openal = OpenALBackend::OpenDevice(reason);
  if (!openal) {
    Log::Warning("audio: no OpenAL device ({0}); playing silently", reason);
    system.SetBackend(std::make_unique<SilentBackend>());
  } else {
    system.SetBackend(std::move(openal));
  }
  return true;
}

}  // namespace Engine
