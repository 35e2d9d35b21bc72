/*
 * Makes test sounds in memory: Tone yields a playable clip, and WavBytes yields a WAV whose
 * claimed and real data sizes are set apart, so a truncated file is just a smaller last argument.
 */
#pragma once
// Clips and file bytes made in code for the audio tests.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace AudioTests {

inline std::shared_ptr<Engine::AudioClip> Tone(float seconds, int frequency = 8000, float hz = 440, int channels = 1) {
  const int frames = static_cast<int>(std::lround(seconds * static_cast<float>(frequency)));
  auto clip = Engine::AudioClip::Create("tone", frames, channels, frequency);
  std::vector<float> data(static_cast<std::size_t>(frames * channels));
  // Samples are interleaved, frame by frame, and each channel of a frame gets the same value.
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      data[static_cast<std::size_t>(i * channels + c)] =
          0.5f * std::sin(2 * 3.14159265f * hz * static_cast<float>(i) / static_cast<float>(frequency));
  clip->SetData(data, 0);
  return clip;
}

// Appends the low bytes of v, lowest first: 8000 in 4 bytes becomes 40 1f 00 00.
inline void PutLe(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A 16-bit PCM WAV whose header claims dataBytes of samples; the file holds presentBytes of them.
inline std::string WavBytes(int channels, int rate, std::uint32_t dataBytes, std::uint32_t presentBytes) {
  std::string out = "RIFF";
  // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36.
  PutLe(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, static_cast<std::uint32_t>(channels), 2);
  PutLe(out, static_cast<std::uint32_t>(rate), 4);
  PutLe(out, static_cast<std::uint32_t>(rate * channels * 2), 4);
  PutLe(out, static_cast<std::uint32_t>(channels * 2), 2);
  PutLe(out, 16, 2);
  out += "data";
  PutLe(out, dataBytes, 4);
  out.append(presentBytes, '\0');
  return out;
}

}  // namespace AudioTests
