/*
 * Checks how clips come into being: from encoded bytes, from files in the content folders, and
 * from Create. The byte tests feed sounds made by EncodeSound, or damaged and hand-built ones, to
 * FromFileBytes and look at either the clip or the reason for refusal. The Load test puts files in
 * temporary folders named by two environment variables and clears the clip cache before and after,
 * because that cache is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundFile.h"
#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "tests/engine/audio/AudioTestClips.h"
#include "tests/support/TempDir.h"

using namespace Engine;
using TestSupport::ScopedEnv;
using TestSupport::TempDir;

namespace {

// The span borrows the string's memory. A temporary passed in works because it lives until the end
// of the full call expression; storing the span past that would leave it dangling.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Encodes a sine that runs over the interleaved index, so sample i is 0.5 * sin(0.05 * i) whatever
// the channel count. A failed encoding fails the test but still returns an empty string, so the
// caller carries on.
std::string Encoded(SoundFileFormat format, float seconds, int rate, int channels) {
  std::vector<float> samples(static_cast<std::size_t>(std::lround(seconds * static_cast<float>(rate))) *
                             static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(static_cast<float>(i) * 0.05f);
  std::string reason;
  auto bytes = EncodeSound(samples, channels, rate, format, reason);
  EXPECT_TRUE(bytes) << reason;
  return bytes.value_or("");
}

TEST(ClipFiles, DecodeEveryFormat) {
  struct Case {
    const char* name;
    SoundFileFormat format;
    int rate, channels;
  };
  const Case cases[] = {{"16-bit WAV", SoundFileFormat::Wav16, 22050, 1},
                        {"float WAV", SoundFileFormat::WavFloat, 44100, 2},
                        {"Ogg Vorbis", SoundFileFormat::OggVorbis, 44100, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string reason;
    auto clip = AudioClip::FromFileBytes("x", Bytes(Encoded(c.format, 0.5f, c.rate, c.channels)), reason);
    ASSERT_NE(clip, nullptr) << reason;
    // Samples() counts frames, not values: half a second at 44100 Hz is 22050 even in stereo.
    EXPECT_EQ(clip->Samples(), c.rate / 2);
    EXPECT_EQ(clip->Channels(), c.channels);
    EXPECT_EQ(clip->Frequency(), c.rate);
    EXPECT_NEAR(clip->Length(), 0.5f, 1e-4);
    // Index 20 holds 0.5 * sin(1), about 0.42. The wide tolerance is for Vorbis, which is lossy.
    EXPECT_NEAR(clip->Data()[20], 0.5f * std::sin(20 * 0.05f), 0.05f);
  }
}

TEST(ClipFiles, BadFilesAreRefusedWithTheirReason) {
  const std::string good = Encoded(SoundFileFormat::Wav16, 0.25f, 8000, 1);
  // Cut inside its last pages, an Ogg file keeps its headers but loses the end its length is read
  // from: no length may be reported from it.
  const std::string ogg = Encoded(SoundFileFormat::OggVorbis, 3, 22050, 2);
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // The eleven-minute file really holds its 10560000 bytes, so it is refused for its length and
  // not as truncated; the two-hour one claims far more than its 64 bytes.
  const Case cases[] = {
      {"empty", "", "empty file"},
      {"truncated", good.substr(0, good.size() / 2), "truncated"},
      {"wrong header", "OggS but not really a sound file at all, only words", "not a WAV or Ogg Vorbis file"},
      {"six channels", AudioTests::WavBytes(6, 8000, 1200, 1200), "6 channels"},
      {"two hours claimed, 64 bytes there", AudioTests::WavBytes(1, 8000, 8000u * 2 * 7200, 64),
       "truncated: the data chunk holds 115200000 bytes, the file only 64"},
      {"eleven minutes", AudioTests::WavBytes(1, 8000, 8000u * 2 * 660, 8000u * 2 * 660), "660 s long"},
      {"rate too low", AudioTests::WavBytes(1, 4000, 800, 800), "sample rate 4000 Hz"},
      {"no data chunk", good.substr(0, 36), "no data chunk"},
      {"Ogg cut at half", ogg.substr(0, ogg.size() / 2), "truncated"},
      {"Ogg cut a byte short", ogg.substr(0, ogg.size() - 1), "truncated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string reason;
    EXPECT_EQ(AudioClip::FromFileBytes("x", Bytes(c.bytes), reason), nullptr);
    EXPECT_FALSE(reason.empty());
    // A substring is enough, so the message may say more than the part each case names.
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

TEST(ClipFiles, LoadSearchesTheContentFoldersOggFirstAndCaches) {
  TempDir dir;
  std::filesystem::create_directories(dir / "content" / "audio");
  std::filesystem::create_directories(dir / "built" / "audio");
  ScopedEnv content("VANTAGE_CONTENT_DIR", (dir / "content").c_str());
  ScopedEnv built("VANTAGE_BUILD_CONTENT_DIR", (dir / "built").c_str());
  AudioClip::ClearCache();
  ASSERT_TRUE(
      WriteFileAtomically(dir / "built" / "audio" / "song.ogg", Encoded(SoundFileFormat::OggVorbis, 1, 8000, 1)));
  ASSERT_TRUE(WriteFileAtomically(dir / "built" / "audio" / "song.wav", Encoded(SoundFileFormat::Wav16, 2, 8000, 1)));
  // The only file in the first folder; the songs lie in the second, so the loads below need both
  // to be searched.
  ASSERT_TRUE(WriteFileAtomically(dir / "content" / "audio" / "bad.wav", "RIFF????WAVEjunk"));

  LogCapture log;
  auto song = AudioClip::Load("audio/song");
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(song->Name(), "song");
  EXPECT_NEAR(song->Length(), 1, 1e-3);  // the Ogg, not the 2 s WAV
  // Comparing shared pointers compares addresses: the second load must hand back the same clip
  // object.
  EXPECT_EQ(AudioClip::Load("audio/song"), song);
  // A name with its extension picks that very file, past the Ogg that wins without one.
  EXPECT_NEAR(AudioClip::Load("audio/song.wav")->Length(), 2, 1e-3);

  EXPECT_EQ(AudioClip::Load("audio/bad"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "audio: audio/bad.wav: truncated"));
  EXPECT_EQ(AudioClip::Load("audio/none"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "audio: audio/none: no such sound"));
  EXPECT_EQ(AudioClip::Load("../secret"), nullptr);
  AudioClip::ClearCache();
}

TEST(ClipFiles, CreateMakesSilenceToFillAndRefusesWhatFilesMayNotHold) {
  LogCapture log;
  auto clip = AudioClip::Create("made", 100, 2, 8000);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Data().size(), 200u);
  EXPECT_EQ(clip->Data()[199], 0);
  const float two[] = {0.25f, -0.25f};
  // The offset counts frames: frame 99 of a stereo clip is values 198 and 199, the last two.
  EXPECT_TRUE(clip->SetData(two, 99));
  EXPECT_EQ(clip->Data()[199], -0.25f);
  // Frame 100 lies just past the end, so the write is refused.
  EXPECT_FALSE(clip->SetData(two, 100));
  EXPECT_EQ(AudioClip::Create("many", 100, 6, 8000), nullptr);
  EXPECT_EQ(AudioClip::Create("fast", 100, 1, 200000), nullptr);
  EXPECT_EQ(AudioClip::Create("none", 0, 1, 8000), nullptr);
  // One error for each of the three refused clips; the refused SetData above must not add another.
  EXPECT_EQ(log.Count(LogLevel::Error), 3);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "audio: many: 6 channels"));
}

}  // namespace
