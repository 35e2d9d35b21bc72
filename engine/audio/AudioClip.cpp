/*
 * Creates sound clips from content files, encoded bytes or silence, and shares loaded ones through
 * a process-wide cache. Load tries the cache, then checks the path, locates and reads the file,
 * decodes it through FromFileBytes and stores the result. Failures are not cached, so a later Load
 * of the same path tries again. The constructor gives each clip its id, and SetData raises the
 * version when it writes.
 */
#include "engine/audio/AudioClip.h"

#include <fmt/format.h>

#include <atomic>
#include <map>
#include <mutex>

#include "engine/audio/SoundFile.h"
#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/TextResources.h"

namespace Engine {

namespace {

// Atomic so that clips built on different threads get different ids.
std::atomic<std::uint64_t> g_nextId{1};

// The mutex guards clips. std::less<> lets Load search by string_view without building a string.
struct ClipCache {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips;
};
ClipCache& Cache() {
  static ClipCache cache;
  return cache;
}

// Both extensions are four characters long, which StemOf relies on when it cuts them off.
bool HasExtension(std::string_view path) { return path.ends_with(".ogg") || path.ends_with(".wav"); }

// "audio/door.ogg" and "audio/door" both give "door".
std::string StemOf(std::string_view path) {
  auto slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (HasExtension(name)) name.remove_suffix(4);
  return std::string(name);
}

}  // namespace

// Checks nothing itself: data must hold samples * channels values, as SetData's bounds test uses
// its size.
AudioClip::AudioClip(std::string name, int samples, int channels, int frequency, std::vector<float> data)
    : name_(std::move(name)),
      samples_(samples),
      channels_(channels),
      frequency_(frequency),
      data_(std::move(data)),
      id_(g_nextId++) {}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int samples, int channels, int frequency) {
  std::string reason;
  if (samples <= 0)
    reason = "a clip needs at least one sample";
  else if (channels < 1 || channels > SoundLimits::kMaxChannels)
    reason = fmt::format("{} channels: at most {} are supported", channels, SoundLimits::kMaxChannels);
  else if (frequency < SoundLimits::kMinFrequency || frequency > SoundLimits::kMaxFrequency)
    reason = fmt::format("sample rate {} Hz: {}-{} Hz are supported", frequency, SoundLimits::kMinFrequency,
                         SoundLimits::kMaxFrequency);
  else if (static_cast<double>(samples) / frequency > SoundLimits::kMaxSeconds)
    reason = "longer than 10 minutes";
  if (!reason.empty()) {
    Log::Error("audio: {0}: {1}", name, reason);
    return nullptr;
  }
  // Widening before the multiplication keeps the product from overflowing int.
  std::vector<float> data(static_cast<std::size_t>(samples) * static_cast<std::size_t>(channels), 0.0f);
  return std::make_shared<AudioClip>(std::move(name), samples, channels, frequency, std::move(data));
}

std::shared_ptr<AudioClip> AudioClip::FromFileBytes(std::string name, std::span<const std::uint8_t> bytes,
                                                    std::string& reason) {
  auto sound = DecodeSound(bytes, reason);
  if (!sound) return nullptr;
  return std::make_shared<AudioClip>(std::move(name), static_cast<int>(sound->frames), sound->channels,
                                     sound->frequency, std::move(sound->samples));
}

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view path) {
  ClipCache& cache = Cache();
  {
    // The lock is dropped before the disk work, so a slow file does not hold up other loads.
    std::lock_guard lock(cache.mutex);
    // The key is the path as the caller wrote it, so "audio/x" and "audio/x.ogg" are separate
    // entries with separate clips.
    if (auto it = cache.clips.find(path); it != cache.clips.end()) return it->second;
  }
  if (!DataFolder::IsSafeRelativePath(path)) {
    Log::Error("audio: {0}: the path must be relative and stay inside the content folders", std::string(path));
    return nullptr;
  }
  std::optional<std::filesystem::path> file;
  std::string relative(path);
  if (HasExtension(path)) {
    file = TextResources::Locate(path);
  } else {
    for (const char* ext : {".ogg", ".wav"}) {
      if (file) break;
      // Keeps the name with its extension, so later errors say which file failed.
      relative = std::string(path) + ext;
      file = TextResources::Locate(relative);
    }
  }
  if (!file) {
    Log::Error("audio: {0}: no such sound in the content folders", std::string(path));
    return nullptr;
  }
  std::string error;
  auto bytes = ReadWholeFile(*file, &error);
  if (!bytes) {
    Log::Error("audio: {0}: {1}", relative, error.empty() ? "cannot be read" : error);
    return nullptr;
  }
  auto clip = FromFileBytes(StemOf(path),
                            std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), error);
  if (!clip) {
    Log::Error("audio: {0}: {1}", relative, error);
    return nullptr;
  }
  std::lock_guard lock(cache.mutex);
  // If another thread cached the same path meanwhile, emplace keeps that entry and this clip is
  // dropped, so both callers share one.
  return cache.clips.emplace(std::string(path), std::move(clip)).first->second;
}

void AudioClip::ClearCache() {
  std::lock_guard lock(Cache().mutex);
  Cache().clips.clear();
}

bool AudioClip::SetData(std::span<const float> samples, int offsetSamples) {
  // The span must hold whole frames: five values for a stereo clip are refused. A refused call
  // changes neither data nor version.
  if (offsetSamples < 0 || samples.size() % static_cast<std::size_t>(channels_) != 0) return false;
  // Frames to values: offset 100 in a stereo clip starts at index 200.
  std::size_t at = static_cast<std::size_t>(offsetSamples) * static_cast<std::size_t>(channels_);
  if (at + samples.size() > data_.size()) return false;
  std::copy(samples.begin(), samples.end(), data_.begin() + static_cast<std::ptrdiff_t>(at));
  ++version_;
  return true;
}

}  // namespace Engine
