#pragma once
// The audio clock and the voices: every playing sound advanced by the frame's real time, with its
// gain and direction worked out here. That state is the truth; a backend only renders it.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/audio/AudioMixerGroup.h"
#include "engine/core/World.h"

namespace Engine {

class AudioClip;
class AudioSource;
class AudioListener;

enum class AudioRolloffMode { Logarithmic, Linear };

// One sound being heard: a source's clip or one of its one-shots, after this frame's step.
struct AudioVoice {
  std::uint64_t id = 0;  // new for every start of a sound
  const AudioSource* source = nullptr;
  const AudioClip* clip = nullptr;
  double position = 0;  // sample frames into the clip
  float pitch = 1;
  float gain = 0;  // volume x group x listener x distance, blended by spatial blend
  float pan = 0;   // -1 left .. 1 right: the direction's x, blended by spatial blend
  float spatialBlend = 0;
  Vector3 direction{0, 0, 1};  // unit vector in the listener's space (x right, y up, z forward)
  float distance = 0;
  bool loop = false;
  bool oneShot = false;
  // Among the AudioSystem::kMaxVoices loudest; the rest are virtual and only keep time.
  bool audible = true;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string_view Name() const = 0;
  // Once a frame after the step: every voice, as the system worked it out.
  virtual void Sync(std::span<const AudioVoice> voices) = 0;
  // The application paused or resumed: hold every voice where it is.
  virtual void SetPaused(bool /*paused*/) {}
};

// The default without a sound card, and in tests: it keeps what it was given.
class SilentBackend final : public AudioBackend {
 public:
  std::string_view Name() const override { return "silent"; }
  void Sync(std::span<const AudioVoice> voices) override;
  void SetPaused(bool paused) override { paused_ = paused; }

  const std::vector<AudioVoice>& Voices() const { return voices_; }
  std::int64_t SyncCount() const { return syncs_; }
  bool Paused() const { return paused_; }

 private:
  std::vector<AudioVoice> voices_;
  std::int64_t syncs_ = 0;
  bool paused_ = false;
};

class AudioSystem final : public WorldSystem {
 public:
  static constexpr int kMaxVoices = 64;

  explicit AudioSystem(World& world);
  ~AudioSystem() override;

  // The current world's system, made on first use; null when no world runs.
  static AudioSystem* Current();
  // Gain of distance alone: 1 within minDistance; logarithmic min/d up to maxDistance and held
  // there; linear from 1 at minDistance to 0 at maxDistance.
  static float DistanceAttenuation(AudioRolloffMode mode, float minDistance, float maxDistance, float distance);

  AudioBackend& Backend() { return *backend_; }
  // Installs a backend (logged as "audio: {name} backend") and hands back the old one; null
  // goes back to a silent backend.
  std::unique_ptr<AudioBackend> SetBackend(std::unique_ptr<AudioBackend> backend);

  // Seconds of unscaled frame time stepped so far, halted while the application is paused.
  double ClockTime() const { return clock_; }
  bool ApplicationPaused() const { return paused_; }

  AudioMixer& Mixer() { return mixer_; }
  float ListenerVolume() const { return listenerVolume_; }
  void SetListenerVolume(float volume);
  // The ears: the first enabled listener; null when there is none (the world origin hears).
  AudioListener* Listener() const { return listeners_.empty() ? nullptr : listeners_.front(); }

  // This frame's voices, in the order of the sources' enabling.
  std::span<const AudioVoice> Voices() const { return voices_; }
  // The source's own clip's voice this frame (not its one-shots); null when it is not heard.
  const AudioVoice* VoiceOf(const AudioSource* source) const;

  void Add(AudioSource* source);
  void Remove(AudioSource* source);
  void Add(AudioListener* listener);
  void Remove(AudioListener* listener);
  std::uint64_t NewVoiceId() { return nextVoiceId_++; }

  // After the late step: advance the clock and every source, then hand the voices to the backend.
  void Render() override;

 private:
  friend class AudioSource;
  struct Ears {
    Vector3 position;
    Quaternion inverseRotation;
  };
  // Called by a source while it steps.
  void Emit(const AudioSource& source, Vector3 sourcePosition, const AudioClip& clip, double position, float scale,
            std::uint64_t id, bool loop, bool oneShot);
  void SetApplicationPaused(bool paused);
  void ChooseAudible();

  World& world_;
  std::unique_ptr<AudioBackend> backend_;
  AudioMixer mixer_;
  std::vector<AudioSource*> sources_;
  std::vector<AudioListener*> listeners_;
  std::vector<AudioVoice> voices_;
  std::vector<std::uint32_t> order_;
  Ears ears_;
  double clock_ = 0;
  float listenerVolume_ = 1;
  bool paused_ = false;
  std::uint64_t nextVoiceId_ = 1;
};

class Audio {
 public:
  // The audio clock of the current world in seconds (0 without a world).
  static double ClockTime();
  // "silent" or "openal" for the world. Without an OpenAL device this warns and stays silent.
  // False for an unknown name.
  static bool UseBackend(World& world, std::string_view name);
};

}  // namespace Engine
