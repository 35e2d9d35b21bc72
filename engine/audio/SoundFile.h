#pragma once
// Sound files in memory: decoding (WAV in PCM or float, Ogg Vorbis) and encoding, by libsndfile.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Engine {

// What a clip may be. Larger files are refused from their header, before any decoding.
struct SoundLimits {
  static constexpr double kMaxSeconds = 600;
  static constexpr int kMaxChannels = 2;
  static constexpr int kMinFrequency = 8000;
  static constexpr int kMaxFrequency = 96000;
};

struct DecodedSound {
  std::vector<float> samples;  // interleaved, -1..1
  int channels = 0;
  int frequency = 0;
  std::int64_t frames = 0;
};

enum class SoundFileFormat { Wav16, WavFloat, OggVorbis };

// The sound in the bytes of a file; nothing, with a reason for a player or maintainer, when the
// bytes are not a whole WAV or Ogg Vorbis file within SoundLimits.
std::optional<DecodedSound> DecodeSound(std::span<const std::uint8_t> bytes, std::string& reason);

// The file bytes of interleaved samples; nothing, with a reason, when libsndfile refuses them.
// Ogg streams carry a random serial number, so only WAV output is the same byte for byte.
std::optional<std::string> EncodeSound(std::span<const float> samples, int channels, int frequency,
                                       SoundFileFormat format, std::string& reason);

}  // namespace Engine
