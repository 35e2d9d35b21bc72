/*
 * Plays one main clip and a list of one-shots, both advanced by the audio clock. The control
 * methods only change state; Step, called by AudioSystem once per rendered frame, moves the
 * positions, ends or wraps clips and emits a voice for what still sounds. Positions are fractional
 * sample frames, so pitch and uneven frame times lose nothing to rounding. One pause flag holds
 * the main clip and the one-shots together.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace Engine {

namespace {

// NaN and infinity fall to the lower bound, so an infinite volume is silent rather than full.
float Clamp(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

}  // namespace

// The object needs no owner: with destroyWhenDone_ set, Step destroys it once nothing plays, which
// also covers a Play that was refused.
AudioSource* AudioSource::PlayClipAtPoint(std::shared_ptr<AudioClip> clip, Vector3 position, float volume) {
  if (!clip) return nullptr;
  GameObject* go = GameObject::Create("One shot audio");
  go->transform()->SetPosition(position);
  auto* source = go->AddComponent<AudioSource>();
  source->SetPlayOnAwake(false);
  source->SetClip(std::move(clip));
  source->SetVolume(volume);
  source->SetSpatialBlend(1);
  source->destroyWhenDone_ = true;
  source->Play();
  return source;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  // Setting the same clip again neither stops it nor moves its position.
  if (clip == clip_) return;
  if (state_ != State::Stopped) {
    state_ = State::Stopped;
    // One-shots play on across a change of clip, so a pause is kept only while some remain to be
    // held.
    paused_ = !oneShots_.empty() && paused_;
  }
  position_ = 0;
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) { volume_ = Clamp(volume, 0, 1); }
void AudioSource::SetPitch(float pitch) { pitch_ = Clamp(pitch, 0, 3); }
void AudioSource::SetSpatialBlend(float blend) { spatialBlend_ = Clamp(blend, 0, 1); }
void AudioSource::SetMinDistance(float distance) { minDistance_ = Clamp(distance, 0, 1e9f); }
void AudioSource::SetMaxDistance(float distance) { maxDistance_ = Clamp(distance, 0, 1e9f); }

float AudioSource::Time() const { return clip_ ? static_cast<float>(position_ / clip_->Frequency()) : 0.0f; }

void AudioSource::SetTime(float seconds) {
  if (!clip_) return;
  // The last frame is the limit: 2 s into a one-second clip at 48000 Hz gives 47999.
  position_ = std::clamp(static_cast<double>(Clamp(seconds, 0, 1e9f)) * clip_->Frequency(), 0.0,
                         static_cast<double>(clip_->Samples() - 1));
}

int AudioSource::TimeSamples() const { return static_cast<int>(position_); }

void AudioSource::SetTimeSamples(int samples) {
  if (!clip_) return;
  position_ = std::clamp(samples, 0, clip_->Samples() - 1);
}

bool AudioSource::IsPlaying() const { return state_ != State::Stopped && !paused_; }

bool AudioSource::CanPlay(const char* what) const {
  // Inside a scene builder the hooks wait, so an active, enabled source may be started there.
  if (!Enabled() || !gameObject()->ActiveInHierarchy()) {
    Log::Warning("audio: {0}: cannot {1} on a disabled audio source", Name(), what);
    return false;
  }
  return true;
}

// Before OnEnable has run system_ is null, so the current world's system hands out the id; without
// a world it is 0.
std::uint64_t AudioSource::NewVoiceId() {
  AudioSystem* s = system_ ? system_ : AudioSystem::Current();
  return s ? s->NewVoiceId() : 0;
}

void AudioSource::Play() {
  if (!CanPlay("play")) return;
  if (!clip_) {
    Log::Warning("audio: {0}: Play without a clip", Name());
    return;
  }
  // Only a stopped, unpaused source keeps its position, which lets SetTime before Play choose the
  // start.
  if (state_ != State::Stopped || paused_) position_ = 0;
  state_ = State::Playing;
  paused_ = false;
  // A new id makes a restart a new sound to the backend, which matches voices to its own sources
  // by id.
  voiceId_ = NewVoiceId();
  Log::Debug("audio: {0} plays {1}{2}", Name(), clip_->Name(), loop_ ? " (loop)" : "");
}

void AudioSource::PlayDelayed(float seconds) { PlayScheduled(Audio::ClockTime() + std::max(0.0f, seconds)); }

void AudioSource::PlayScheduled(double clockTime) {
  if (!CanPlay("schedule")) return;
  if (!clip_) {
    Log::Warning("audio: {0}: PlayScheduled without a clip", Name());
    return;
  }
  if (state_ != State::Stopped || paused_) position_ = 0;
  // No voice id is taken yet; Step takes one when the start time falls inside its interval.
  state_ = State::Scheduled;
  paused_ = false;
  scheduledAt_ = std::isfinite(clockTime) ? clockTime : Audio::ClockTime();
  Log::Debug("audio: {0} schedules {1} at {2:.3f} s", Name(), clip_->Name(), scheduledAt_);
}

void AudioSource::Stop() {
  state_ = State::Stopped;
  paused_ = false;
  position_ = 0;
  oneShots_.clear();
}

// With nothing to hold the call is ignored, so no stale pause is left behind to block a later
// one-shot.
void AudioSource::Pause() {
  if (state_ != State::Stopped || !oneShots_.empty()) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
  if (!clip || !CanPlay("play a one-shot")) return;
  Log::Debug("audio: {0} plays {1} once", Name(), clip->Name());
  oneShots_.push_back({std::move(clip), Clamp(volumeScale, 0, 1e3f), 0.0, NewVoiceId()});
}

void AudioSource::OnEnable() {
  system_ = AudioSystem::Current();
  if (system_) system_->Add(this);
  // The state check keeps a source that was already started or scheduled from being restarted
  // here.
  if (playOnAwake_ && clip_ && state_ == State::Stopped) Play();
}

void AudioSource::OnDisable() {
  Stop();
  if (system_) system_->Remove(this);
  system_ = nullptr;
}

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Step(double c0, double c1, AudioSystem& system) {
  if (paused_) return;
  const Vector3 where = transform()->Position();
  if (state_ == State::Scheduled && clip_ && scheduledAt_ < c1) {
    // The start lands on its own sample inside this step.
    const double start = std::max(scheduledAt_, c0);
    // Only the part of the step after the start counts: from 1.00 to 1.02 s with a start at 1.01,
    // a 48000 Hz clip at pitch 1 moves 480 frames. A start time already past counts from c0.
    state_ = State::Playing;
    voiceId_ = system.NewVoiceId();
    position_ += (c1 - start) * pitch_ * clip_->Frequency();
  } else if (state_ == State::Playing && clip_) {
    position_ += (c1 - c0) * pitch_ * clip_->Frequency();
  }
  if (state_ == State::Playing && clip_) {
    const double length = clip_->Samples();
    if (position_ >= length) {
      if (loop_) {
        // The remainder carries over, even when a step spans several loops: 2100 in a clip of 1000
        // frames becomes 100.
        position_ = std::fmod(position_, length);
      } else {
        state_ = State::Stopped;
        position_ = 0;
      }
    }
    if (state_ == State::Playing) system.Emit(*this, where, *clip_, position_, 1, voiceId_, loop_, false);
  }
  const double dt = c1 - c0;
  for (auto& shot : oneShots_) shot.position += dt * pitch_ * shot.clip->Frequency();
  // Finished shots go before the emit loop, so no voice is emitted past its clip's end.
  std::erase_if(oneShots_, [](const OneShot& s) { return s.position >= s.clip->Samples(); });
  for (const auto& shot : oneShots_)
    system.Emit(*this, where, *shot.clip, shot.position, shot.scale, shot.id, false, true);
  // Clearing the flag first makes the request to destroy happen once.
  if (destroyWhenDone_ && state_ == State::Stopped && oneShots_.empty()) {
    destroyWhenDone_ = false;
    Engine::Destroy(gameObject());
  }
}

}  // namespace Engine
