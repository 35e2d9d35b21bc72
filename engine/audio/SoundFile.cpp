#include "engine/audio/SoundFile.h"

#include <fmt/format.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine {

namespace {

// libsndfile reads and writes through these callbacks, so no file touches the disk.
struct MemoryFile {
  const std::uint8_t* data = nullptr;
  std::string* out = nullptr;
  sf_count_t size = 0;
  sf_count_t pos = 0;
};

sf_count_t Length(void* user) { return static_cast<MemoryFile*>(user)->size; }

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  sf_count_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->size : 0;
  sf_count_t to = base + offset;
  if (to < 0) return -1;
  f->pos = to;
  return f->pos;
}

sf_count_t Read(void* ptr, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  if (!f->data || count <= 0 || f->pos >= f->size) return 0;
  sf_count_t n = std::min(count, f->size - f->pos);
  std::memcpy(ptr, f->data + f->pos, static_cast<std::size_t>(n));
  f->pos += n;
  return n;
}

sf_count_t Write(const void* ptr, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  if (!f->out || count <= 0) return 0;
  auto end = static_cast<std::size_t>(f->pos + count);
  if (f->out->size() < end) f->out->resize(end);
  std::memcpy(f->out->data() + f->pos, ptr, static_cast<std::size_t>(count));
  f->pos += count;
  f->size = std::max<sf_count_t>(f->size, f->pos);
  return count;
}

sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

SF_VIRTUAL_IO VirtualIo() { return SF_VIRTUAL_IO{Length, Seek, Read, Write, Tell}; }

std::optional<std::string> CheckShape(int channels, int frequency, double seconds) {
  if (channels < 1 || channels > SoundLimits::kMaxChannels)
    return fmt::format("{} channels: at most {} are supported", channels, SoundLimits::kMaxChannels);
  if (frequency < SoundLimits::kMinFrequency || frequency > SoundLimits::kMaxFrequency)
    return fmt::format("sample rate {} Hz: {}-{} Hz are supported", frequency, SoundLimits::kMinFrequency,
                       SoundLimits::kMaxFrequency);
  if (seconds > SoundLimits::kMaxSeconds)
    return fmt::format("{:.0f} s long: at most {:.0f} s (10 minutes) are supported", seconds, SoundLimits::kMaxSeconds);
  return std::nullopt;
}

std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// libsndfile quietly shortens a WAV whose data chunk runs past the end of the file, and trusts
// a header's length only after it has opened the file. The chunks are read here first, so a
// cut-off download is reported as such and an oversized clip is refused before it is decoded.
std::optional<std::string> CheckWavHeader(std::span<const std::uint8_t> b) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return std::nullopt;
  int channels = 0, frequency = 0, blockAlign = 0;
  bool haveFormat = false;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::uint8_t* chunk = b.data() + at;
    std::uint64_t size = Le32(chunk + 4);
    std::uint64_t bodyAt = at + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || bodyAt + 16 > b.size()) return "truncated: the format chunk is cut off";
      channels = Le16(b.data() + bodyAt + 2);
      frequency = static_cast<int>(Le32(b.data() + bodyAt + 4));
      blockAlign = Le16(b.data() + bodyAt + 12);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return std::nullopt;  // unusual order: libsndfile judges it
      if (blockAlign <= 0) return "no sample size in the format chunk";
      // A length is reported only from a header the file bears out.
      if (bodyAt + size > b.size())
        return fmt::format("truncated: the data chunk holds {} bytes, the file only {}", size, b.size() - bodyAt);
      double seconds = frequency > 0 ? static_cast<double>(size / blockAlign) / frequency : 0;
      return CheckShape(channels, frequency, seconds);
    }
    at = static_cast<std::size_t>(bodyAt + size + (size & 1));
  }
  if (!haveFormat) return "truncated: no format chunk";
  return "truncated: no data chunk";
}

struct SndFile {
  SNDFILE* file = nullptr;
  ~SndFile() {
    if (file) sf_close(file);
  }
};

}  // namespace

std::optional<DecodedSound> DecodeSound(std::span<const std::uint8_t> bytes, std::string& reason) {
  if (bytes.empty()) {
    reason = "empty file";
    return std::nullopt;
  }
  if (auto bad = CheckWavHeader(bytes)) {
    reason = *bad;
    return std::nullopt;
  }
  MemoryFile mem{bytes.data(), nullptr, static_cast<sf_count_t>(bytes.size()), 0};
  SF_VIRTUAL_IO io = VirtualIo();
  SF_INFO info{};
  SndFile sf{sf_open_virtual(&io, SFM_READ, &info, &mem)};
  if (!sf.file) {
    reason = fmt::format("not a WAV or Ogg Vorbis file ({})", sf_strerror(nullptr));
    return std::nullopt;
  }
  int major = info.format & SF_FORMAT_TYPEMASK, minor = info.format & SF_FORMAT_SUBMASK;
  bool wav = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX;
  bool vorbis = major == SF_FORMAT_OGG && minor == SF_FORMAT_VORBIS;
  if (!wav && !vorbis) {
    reason = "not a WAV or Ogg Vorbis file";
    return std::nullopt;
  }
  // libsndfile reads an Ogg stream's length from its last page; without one (a cut-off file) it
  // gives this count, which is no length and must not be reported as one.
  if (info.frames == SF_COUNT_MAX) {
    reason = "truncated: the end of the stream, which gives its length, is missing";
    return std::nullopt;
  }
  double seconds = info.samplerate > 0 ? static_cast<double>(info.frames) / info.samplerate : 0;
  if (auto bad = CheckShape(info.channels, info.samplerate, seconds)) {
    reason = *bad;
    return std::nullopt;
  }
  if (info.frames <= 0) {
    reason = "no samples";
    return std::nullopt;
  }
  DecodedSound out;
  out.channels = info.channels;
  out.frequency = info.samplerate;
  // Read in pieces: a compressed header may promise far more than the file holds, and memory
  // should follow what decodes, not what is promised.
  constexpr sf_count_t kChunk = 1 << 15;
  sf_count_t got = 0;
  while (got < info.frames) {
    const sf_count_t want = std::min(kChunk, info.frames - got);
    out.samples.resize(static_cast<std::size_t>((got + want) * info.channels));
    const sf_count_t n = sf_readf_float(sf.file, out.samples.data() + got * info.channels, want);
    if (n <= 0) break;
    got += n;
  }
  out.samples.resize(static_cast<std::size_t>(got * info.channels));
  if (got < info.frames) {
    reason = fmt::format("truncated: {} of {} sample frames could be decoded", got, info.frames);
    return std::nullopt;
  }
  out.frames = got;
  // Float WAV files may hold anything; the mixers expect -1..1 and finite values.
  for (float& s : out.samples) s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
  return out;
}

std::optional<std::string> EncodeSound(std::span<const float> samples, int channels, int frequency,
                                       SoundFileFormat format, std::string& reason) {
  if (channels < 1 || samples.size() % static_cast<std::size_t>(channels) != 0) {
    reason = "the samples do not fill whole frames";
    return std::nullopt;
  }
  std::string bytes;
  MemoryFile mem{nullptr, &bytes, 0, 0};
  SF_VIRTUAL_IO io = VirtualIo();
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = frequency;
  info.format = format == SoundFileFormat::Wav16      ? SF_FORMAT_WAV | SF_FORMAT_PCM_16
                : format == SoundFileFormat::WavFloat ? SF_FORMAT_WAV | SF_FORMAT_FLOAT
                                                      : SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  {
    SndFile sf{sf_open_virtual(&io, SFM_WRITE, &info, &mem)};
    if (!sf.file) {
      reason = sf_strerror(nullptr);
      return std::nullopt;
    }
    if (format == SoundFileFormat::OggVorbis) {
      double quality = 0.4;
      sf_command(sf.file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    }
    // Full-scale samples would wrap in 16-bit PCM without this.
    sf_command(sf.file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    auto frames = static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels));
    if (sf_writef_float(sf.file, samples.data(), frames) != frames) {
      reason = sf_strerror(sf.file);
      return std::nullopt;
    }
  }
  return bytes;
}

}  // namespace Engine
