#pragma once
// Renders the audio system's voices through OpenAL Soft: a buffer per clip and 64 sources for the
// loudest voices. Gains come from the engine, so OpenAL's own distance model is off.
#include <memory>
#include <span>
#include <string>

#include "engine/audio/AudioSystem.h"

namespace Engine {

class OpenALBackend final : public AudioBackend {
 public:
  static constexpr int kVoices = AudioSystem::kMaxVoices;

  // The default output device; null with the reason when there is none.
  static std::unique_ptr<OpenALBackend> OpenDevice(std::string& reason);
  // A device that mixes into memory when asked (ALC_SOFT_loopback): stereo float at the rate.
  static std::unique_ptr<OpenALBackend> OpenLoopback(int frequency, std::string& reason);
  ~OpenALBackend() override;

  std::string_view Name() const override { return "OpenAL"; }
  void Sync(std::span<const AudioVoice> voices) override;
  void SetPaused(bool paused) override;

  // Loopback devices only: mixes the next frames into interleaved stereo samples.
  bool Render(std::span<float> stereo);
  const std::string& DeviceName() const;
  // OpenAL sources playing now, and clip buffers uploaded.
  int PlayingSources() const;
  std::size_t BufferCount() const;

  struct Impl;

 private:
  explicit OpenALBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
