#pragma once
// A player of clips on the audio clock: its own clip (play, pause, schedule, seek) and
// overlapping one-shots, heard from its object's position.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Component.h"

namespace Engine {

class AudioClip;
class AudioMixerGroup;

class AudioSource : public Component {
 public:
  // Plays the clip once at the position, fully 3D, on an object of its own that goes when the
  // sound ends.
  static AudioSource* PlayClipAtPoint(std::shared_ptr<AudioClip> clip, Vector3 position, float volume = 1);

  const std::shared_ptr<AudioClip>& Clip() const { return clip_; }
  // A new clip stops what played.
  void SetClip(std::shared_ptr<AudioClip> clip);
  float Volume() const { return volume_; }
  void SetVolume(float volume);  // clamped to 0..1
  float Pitch() const { return pitch_; }
  void SetPitch(float pitch);  // 0..3: playback speed, and so the pitch
  bool Mute() const { return mute_; }
  void SetMute(bool mute) { mute_ = mute; }
  bool Loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  // Play when the source is enabled (default true).
  bool PlayOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

  // The playback position of the own clip, in seconds and in sample frames. Kept while stopped,
  // so a position set before Play is where it starts.
  float Time() const;
  void SetTime(float seconds);
  int TimeSamples() const;
  void SetTimeSamples(int samples);
  // Playing or scheduled to, and not paused; one-shots do not count.
  bool IsPlaying() const;

  // Starts the clip from the position (restarts it when it plays).
  void Play();
  void PlayDelayed(float seconds);
  // Starts on the sample of that audio clock time (Audio::ClockTime()).
  void PlayScheduled(double clockTime);
  // Stops the clip and every one-shot; the position goes back to 0.
  void Stop();
  // Holds the clip and the one-shots where they are.
  void Pause();
  void UnPause();
  // Plays another clip once over whatever plays, at volume x volumeScale.
  void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1);
  std::size_t OneShotCount() const { return oneShots_.size(); }

  // 0: 2D (no distance, centre), 1: fully 3D.
  float SpatialBlend() const { return spatialBlend_; }
  void SetSpatialBlend(float blend);
  float MinDistance() const { return minDistance_; }
  void SetMinDistance(float distance);
  float MaxDistance() const { return maxDistance_; }
  void SetMaxDistance(float distance);
  AudioRolloffMode RolloffMode() const { return rolloff_; }
  void SetRolloffMode(AudioRolloffMode mode) { rolloff_ = mode; }
  AudioMixerGroup* OutputAudioMixerGroup() const { return group_; }
  void SetOutputAudioMixerGroup(AudioMixerGroup* group) { group_ = group; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioSystem;
  enum class State { Stopped, Scheduled, Playing };
  struct OneShot {
    std::shared_ptr<AudioClip> clip;
    float scale;
    double position;
    std::uint64_t id;
  };
  // Advances everything by the clock's step from c0 to c1 and emits the voices heard.
  void Step(double c0, double c1, AudioSystem& system);
  bool CanPlay(const char* what) const;
  std::uint64_t NewVoiceId();

  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1, pitch_ = 1;
  bool mute_ = false, loop_ = false, playOnAwake_ = true;
  float spatialBlend_ = 0, minDistance_ = 1, maxDistance_ = 500;
  AudioRolloffMode rolloff_ = AudioRolloffMode::Logarithmic;
  AudioMixerGroup* group_ = nullptr;

  State state_ = State::Stopped;
  bool paused_ = false;
  double position_ = 0;  // sample frames
  double scheduledAt_ = 0;
  std::uint64_t voiceId_ = 0;
  std::vector<OneShot> oneShots_;
  bool destroyWhenDone_ = false;
  AudioSystem* system_ = nullptr;
};

}  // namespace Engine
