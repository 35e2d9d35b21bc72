#pragma once
// Sound data: decoded from the content folders or made in code. Shared by the sources that play it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class AudioClip : public std::enable_shared_from_this<AudioClip> {
 public:
  // "audio/x": content file audio/x.ogg, else audio/x.wav, from the content folders (a path with
  // its extension is taken as it is). Cached by path. A bad file logs "audio: {path}: {reason}"
  // and gives no clip.
  static std::shared_ptr<AudioClip> Load(std::string_view path);
  // A clip of silence to fill with SetData; limits as for files. Null, logged, when refused.
  static std::shared_ptr<AudioClip> Create(std::string name, int samples, int channels, int frequency);
  // A clip from a file's bytes; null with the reason when they are refused.
  static std::shared_ptr<AudioClip> FromFileBytes(std::string name, std::span<const std::uint8_t> bytes,
                                                  std::string& reason);
  // Forgets every loaded clip (clips still held stay valid).
  static void ClearCache();

  const std::string& Name() const { return name_; }
  // Seconds.
  float Length() const { return static_cast<float>(static_cast<double>(samples_) / frequency_); }
  // Sample frames per channel.
  int Samples() const { return samples_; }
  int Channels() const { return channels_; }
  int Frequency() const { return frequency_; }
  // Interleaved samples, -1..1.
  std::span<const float> Data() const { return data_; }
  // Writes interleaved samples from the frame offset on; false when they do not fit.
  bool SetData(std::span<const float> samples, int offsetSamples);
  // Unique in this process, for backends that keep their own copy of the data.
  std::uint64_t Id() const { return id_; }
  // Bumped by SetData, so backends know when to upload again.
  std::uint64_t Version() const { return version_; }

  AudioClip(std::string name, int samples, int channels, int frequency, std::vector<float> data);

 private:
  std::string name_;
  int samples_, channels_, frequency_;
  std::vector<float> data_;
  std::uint64_t id_;
  std::uint64_t version_ = 0;
};

}  // namespace Engine
