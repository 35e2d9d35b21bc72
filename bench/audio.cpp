// Audio costs: one AudioSystem step over 256 playing sources of which the 64 loudest are heard,
// with the silent backend and with OpenAL on a loopback device side by side; and decoding a 10 s
// Ogg Vorbis clip.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenALBackend.h"
#include "engine/audio/SoundFile.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace Engine;

namespace {

// Fills a mono clip with a sine of amplitude 0.5 that advances 0.06 radians a frame, so the pitch
// follows the rate: at 22050 Hz it is about 210 Hz, and 2 seconds make 44100 frames.
std::shared_ptr<AudioClip> Tone(float seconds, int rate) {
  const int frames = static_cast<int>(seconds * static_cast<float>(rate));
  auto clip = AudioClip::Create("tone", frames, 1, rate);
  std::vector<float> data(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) data[static_cast<std::size_t>(i)] = 0.5f * std::sin(static_cast<float>(i) * 0.06f);
  clip->SetData(data, 0);
  return clip;
}

// 64 sources within a few metres and 192 far off, all looping, with the listener turning a little
// every step so that every gain and direction changes.
void StepOver256Sources(benchmark::State& state, bool openal) {
  Log::SetMinimumLevel(LogLevel::Warning);
  World world;
  AudioSystem& system = world.GetSystem<AudioSystem>();
  if (openal) {
    std::string reason;
    auto backend = OpenALBackend::OpenLoopback(48000, reason);
    if (!backend) {
      // SkipWithError only marks the run as failed and does not leave the function, so the return
      // has to follow it.
      state.SkipWithError(reason.c_str());
      return;
    }
    system.SetBackend(std::move(backend));
  }
  GameObject* ears = GameObject::Create("Ears");
  ears->AddComponent<AudioListener>();
  auto clip = Tone(2, 22050);
  for (int i = 0; i < 256; ++i) {
    auto* s = GameObject::Create("Source")->AddComponent<AudioSource>();
    const float angle = static_cast<float>(i) * 0.7f;
    // Sources 0 to 63 sit 2 to 9 m from the listener and the others 364 to 555 m away; source 70,
    // for example, lands at 370 m. The 0.7 radian step spreads them round the listener, about nine
    // to a turn.
    const float r = i < 64 ? 2.0f + static_cast<float>(i % 8) : 300.0f + static_cast<float>(i);
    s->transform()->SetPosition({r * std::sin(angle), 0, r * std::cos(angle)});
    s->SetClip(clip);
    s->SetLoop(true);
    s->SetSpatialBlend(1);
    // Start times run from 0 to 1.5 s, inside the 2 s clip, so the sources sharing it do not all
    // play from the same position.
    s->SetTime(static_cast<float>(i % 16) * 0.1f);
    s->Play();
  }
  // One whole world step runs before timing starts; the loop then times only the listener's turn
  // and Render, not the rest of the world.
  world.Step(1.0f / 60);
  float yaw = 0;
  for (auto _ : state) {
    yaw += 0.5f;
    ears->transform()->SetRotation(Quaternion::Euler(0, yaw, 0));
    system.Render();
  }
  int audible = 0;
  for (const auto& v : system.Voices()) audible += v.audible;
  state.counters["voices"] = static_cast<double>(system.Voices().size());
  state.counters["audible"] = audible;
}

void AudioStepSilent(benchmark::State& state) { StepOver256Sources(state, false); }
void AudioStepOpenALLoopback(benchmark::State& state) { StepOver256Sources(state, true); }
BENCHMARK(AudioStepSilent)->Unit(benchmark::kMicrosecond);
BENCHMARK(AudioStepOpenALLoopback)->Unit(benchmark::kMicrosecond);

void DecodeOgg10Seconds(benchmark::State& state) {
  const int rate = 44100;
  // Ten seconds of interleaved stereo, 882000 floats. The sines below run over the sample index,
  // so left and right take alternate points of one wave.
  std::vector<float> samples(static_cast<std::size_t>(rate) * 10 * 2);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = 0.4f * std::sin(static_cast<float>(i) * 0.01f) + 0.2f * std::sin(static_cast<float>(i) * 0.137f);
  std::string reason;
  auto bytes = EncodeSound(samples, 2, rate, SoundFileFormat::OggVorbis, reason);
  if (!bytes) {
    state.SkipWithError(reason.c_str());
    return;
  }
  // The span only views the encoded bytes, so they must outlive the loop.
  const std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
  for (auto _ : state) {
    auto clip = AudioClip::FromFileBytes("music", file, reason);
    benchmark::DoNotOptimize(clip);
  }
  state.counters["file_kB"] = static_cast<double>(bytes->size()) / 1024.0;
}
BENCHMARK(DecodeOgg10Seconds)->Unit(benchmark::kMillisecond);

}  // namespace
