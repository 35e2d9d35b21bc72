// Arbitrary bytes as a sound file. Whatever decodes must be a clip the mixers can take: within
// the limits, whole frames, finite samples in -1..1; whatever does not must say why.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundFile.h"

// libsndfile 1.2.0 leaks the Vorbis stream information when it gives up on a damaged Ogg header;
// the leak is inside the system library, not in what the engine holds.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbis.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string reason;
  auto clip = Engine::AudioClip::FromFileBytes("fuzz", std::span(data, size), reason);
  if (!clip) {
    if (reason.empty()) {
      std::fprintf(stderr, "refused without a reason\n");
      std::abort();
    }
    return 0;
  }
  using Limits = Engine::SoundLimits;
  bool ok =
      clip->Channels() >= 1 && clip->Channels() <= Limits::kMaxChannels && clip->Frequency() >= Limits::kMinFrequency &&
      clip->Frequency() <= Limits::kMaxFrequency && clip->Samples() > 0 && clip->Length() <= Limits::kMaxSeconds &&
      clip->Data().size() == static_cast<std::size_t>(clip->Samples()) * static_cast<std::size_t>(clip->Channels());
  for (float s : clip->Data()) ok = ok && std::isfinite(s) && s >= -1 && s <= 1;
  if (!ok) {
    std::fprintf(stderr, "bad clip: %d frames, %d channels, %d Hz\n", clip->Samples(), clip->Channels(),
                 clip->Frequency());
    std::abort();
  }
  return 0;
}
