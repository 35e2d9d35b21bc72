#include "engine/audio/OpenALBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace Engine {

namespace {

// Drift between OpenAL's play position and the engine's is checked on every slot once in this
// many syncs, and corrected beyond a quarter second: OpenAL mixes ahead of the frame, so small
// differences are normal.
constexpr int kDriftCheckEvery = 8;
constexpr double kDriftSeconds = 0.25;

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// OpenAL Soft and the ALSA library it opens print their own errors to stderr: on a machine without
// a sound card, a screenful before the one line that says the game plays silently. Unless the user
// set OpenAL's log variables (then they want its lines, and ALSA's with them), both stay quiet.
// OpenAL reads its level when it is first used, so this runs before any call into it.
void QuietAudioLibraryLogs() {
  if (std::getenv("ALSOFT_LOGLEVEL") || std::getenv("ALSOFT_LOGFILE")) return;
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  // ALSA has no such variable; its error handler is set in the copy OpenAL will load, which stays
  // loaded for the handler's sake.
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(IgnoreAlsaError);
}

}  // namespace

struct OpenALBackend::Impl {
  struct Slot {
    ALuint source = 0;
    std::uint64_t voice = 0;  // 0: free
    std::uint64_t clip = 0;
    float gain = -1, pitch = -1;
    Vector3 position{1e9f, 0, 0};
    bool used = false;
  };
  struct Buffer {
    std::weak_ptr<const AudioClip> clip;
    bool owned = false;
    ALuint buffer = 0;
    std::uint64_t version = 0;
  };

  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  bool paused = false;
  std::string deviceName;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  std::vector<Slot> slots;
  std::unordered_map<std::uint64_t, Buffer> buffers;  // by clip id
  std::unordered_map<std::uint64_t, int> slotOfVoice;
  std::int64_t syncs = 0;
  std::vector<std::int16_t> scratch;

  ~Impl() {
    if (context) {
      alcMakeContextCurrent(context);
      for (Slot& s : slots) {
        alSourceStop(s.source);
        alSourcei(s.source, AL_BUFFER, 0);
        alDeleteSources(1, &s.source);
      }
      for (auto& [id, b] : buffers) alDeleteBuffers(1, &b.buffer);
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }

  bool Start(const ALCint* attributes, std::string& reason) {
    context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
      reason = "cannot make an OpenAL context";
      return false;
    }
    // The engine works out every gain; OpenAL only places and mixes.
    alDistanceModel(AL_NONE);
    slots.resize(kVoices);
    for (Slot& s : slots) {
      alGenSources(1, &s.source);
      alSourcei(s.source, AL_SOURCE_RELATIVE, AL_TRUE);
    }
    if (alGetError() != AL_NO_ERROR) {
      reason = "cannot make 64 OpenAL sources";
      return false;
    }
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    deviceName = name ? name : "?";
    return true;
  }

  void MakeCurrent() const {
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }

  void Free(Slot& s) {
    alSourceStop(s.source);
    alSourcei(s.source, AL_BUFFER, 0);
    slotOfVoice.erase(s.voice);
    s = Slot{s.source};
  }

  ALuint BufferFor(const AudioClip& clip) {
    auto it = buffers.find(clip.Id());
    if (it != buffers.end() && it->second.version == clip.Version()) return it->second.buffer;
    if (it == buffers.end()) {
      Buffer b;
      b.clip = clip.weak_from_this();
      b.owned = !b.clip.expired();
      alGenBuffers(1, &b.buffer);
      it = buffers.emplace(clip.Id(), b).first;
    } else {
      // New data: a buffer cannot change under a source, so its sources start again on it.
      for (Slot& s : slots)
        if (s.voice && s.clip == clip.Id()) Free(s);
    }
    std::span<const float> data = clip.Data();
    scratch.resize(data.size());
    for (std::size_t i = 0; i < data.size(); ++i)
      scratch[i] = static_cast<std::int16_t>(std::lround(std::clamp(data[i], -1.0f, 1.0f) * 32767.0f));
    alBufferData(it->second.buffer, clip.Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, scratch.data(),
                 static_cast<ALsizei>(scratch.size() * sizeof(std::int16_t)), clip.Frequency());
    it->second.version = clip.Version();
    return it->second.buffer;
  }

  void DropUnusedBuffers() {
    for (auto it = buffers.begin(); it != buffers.end();) {
      const Buffer& b = it->second;
      bool bound =
          std::any_of(slots.begin(), slots.end(), [&](const Slot& s) { return s.voice && s.clip == it->first; });
      if (b.owned && b.clip.expired() && !bound) {
        alDeleteBuffers(1, &b.buffer);
        it = buffers.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Engine space is x right, y up, z forward; OpenAL's listener looks down -z.
  static Vector3 Placement(const AudioVoice& v) {
    if (v.spatialBlend >= 0.999f) return {v.direction.x, v.direction.y, -v.direction.z};
    // A voice not wholly positional: a point on the horizontal circle in front that pans as the
    // engine says.
    const float pan = std::clamp(v.pan, -1.0f, 1.0f);
    return {pan, 0, -std::sqrt(std::max(0.0f, 1 - pan * pan))};
  }

  void Sync(std::span<const AudioVoice> voices) {
    MakeCurrent();
    ++syncs;
    for (Slot& s : slots) s.used = false;
    for (const AudioVoice& v : voices) {
      if (!v.audible || !v.clip) continue;
      // First, as new data for the clip frees the slots that play its old buffer.
      const ALuint buffer = BufferFor(*v.clip);
      Slot* slot = nullptr;
      bool fresh = false;
      if (auto it = slotOfVoice.find(v.id); it != slotOfVoice.end()) {
        slot = &slots[static_cast<std::size_t>(it->second)];
      } else {
        for (Slot& s : slots)
          if (!s.voice && !s.used) {
            slot = &s;
            break;
          }
        if (!slot) continue;
        fresh = true;
        slot->voice = v.id;
        slot->clip = v.clip->Id();
        slotOfVoice[v.id] = static_cast<int>(slot - slots.data());
        alSourcei(slot->source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(slot->source, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
        alSourcei(slot->source, AL_SAMPLE_OFFSET, static_cast<ALint>(v.position));
      }
      slot->used = true;
      if (v.gain != slot->gain) alSourcef(slot->source, AL_GAIN, slot->gain = v.gain);
      const float pitch = std::max(v.pitch, 1e-3f);
      if (pitch != slot->pitch) alSourcef(slot->source, AL_PITCH, slot->pitch = pitch);
      const Vector3 at = Placement(v);
      if (!(at == slot->position)) {
        slot->position = at;
        alSource3f(slot->source, AL_POSITION, at.x, at.y, at.z);
      }
      if (fresh) {
        alSourcePlay(slot->source);
      } else if ((syncs + (slot - slots.data())) % kDriftCheckEvery == 0) {
        Resync(*slot, v);
      }
    }
    for (Slot& s : slots)
      if (s.voice && !s.used) Free(s);
    if (syncs % 120 == 0) DropUnusedBuffers();
  }

  void Resync(Slot& s, const AudioVoice& v) {
    ALint state = 0, offset = 0;
    alGetSourcei(s.source, AL_SOURCE_STATE, &state);
    alGetSourcei(s.source, AL_SAMPLE_OFFSET, &offset);
    const double length = v.clip->Samples();
    double diff = std::abs(static_cast<double>(offset) - v.position);
    if (v.loop) diff = std::min(diff, length - diff);
    if (state != AL_PLAYING || diff > kDriftSeconds * v.clip->Frequency()) {
      alSourcei(s.source, AL_SAMPLE_OFFSET, static_cast<ALint>(v.position));
      if (state != AL_PLAYING) alSourcePlay(s.source);
    }
  }

  void SetPaused(bool pause) {
    if (pause == paused) return;
    paused = pause;
    MakeCurrent();
    for (Slot& s : slots) {
      if (!s.voice) continue;
      if (pause)
        alSourcePause(s.source);
      else
        alSourcePlay(s.source);
    }
  }
};

OpenALBackend::OpenALBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OpenALBackend::~OpenALBackend() = default;

std::unique_ptr<OpenALBackend> OpenALBackend::OpenDevice(std::string& reason) {
  QuietAudioLibraryLogs();
  auto impl = std::make_unique<Impl>();
  impl->device = alcOpenDevice(nullptr);
  if (!impl->device) {
    reason = "no default output device";
    return nullptr;
  }
  if (!impl->Start(nullptr, reason)) return nullptr;
  Log::Info("audio: OpenAL device \"{0}\"", impl->deviceName);
  return std::unique_ptr<OpenALBackend>(new OpenALBackend(std::move(impl)));
}

std::unique_ptr<OpenALBackend> OpenALBackend::OpenLoopback(int frequency, std::string& reason) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    reason = "ALC_SOFT_loopback is missing";
    return nullptr;
  }
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supported =
      reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  auto impl = std::make_unique<Impl>();
  impl->renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open || !supported || !impl->renderSamples) {
    reason = "ALC_SOFT_loopback functions are missing";
    return nullptr;
  }
  impl->device = open(nullptr);
  impl->loopback = true;
  if (!impl->device) {
    reason = "cannot open a loopback device";
    return nullptr;
  }
  if (!supported(impl->device, frequency, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    reason = "stereo float at that rate is not supported";
    return nullptr;
  }
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,
                               frequency,
                               ALC_HRTF_SOFT,
                               ALC_FALSE,
                               0};
  if (!impl->Start(attributes, reason)) return nullptr;
  return std::unique_ptr<OpenALBackend>(new OpenALBackend(std::move(impl)));
}

void OpenALBackend::Sync(std::span<const AudioVoice> voices) { impl_->Sync(voices); }
void OpenALBackend::SetPaused(bool paused) { impl_->SetPaused(paused); }

bool OpenALBackend::Render(std::span<float> stereo) {
  if (!impl_->loopback || stereo.size() % 2 != 0) return false;
  impl_->MakeCurrent();
  impl_->renderSamples(impl_->device, stereo.data(), static_cast<ALCsizei>(stereo.size() / 2));
  return true;
}

const std::string& OpenALBackend::DeviceName() const { return impl_->deviceName; }

int OpenALBackend::PlayingSources() const {
  impl_->MakeCurrent();
  int n = 0;
  for (const auto& s : impl_->slots) {
    ALint state = 0;
    alGetSourcei(s.source, AL_SOURCE_STATE, &state);
    n += state == AL_PLAYING;
  }
  return n;
}

std::size_t OpenALBackend::BufferCount() const { return impl_->buffers.size(); }

}  // namespace Engine
