/*
 * Follows AudioSource playback against the audio clock, with no sound device needed. Tests start a
 * source, advance the world by frames or seconds, then read the source's own state and the voices
 * the AudioSystem worked out for it. The two can differ: a scheduled or paused source has no
 * voice, and a source's state can change a frame before the voice list does. The fixture's source
 * does not play until a test tells it to.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "tests/engine/audio/AudioTestClips.h"
#include "tests/support/TestWorld.h"

using namespace Engine;

namespace {

struct Playback : ::testing::Test {
  // Members are built in this order, and both later ones depend on it: system refers into the
  // world, and MakeSource creates its object in it.
  Testing::TestWorld tw;
  AudioSystem& system = tw.world().GetSystem<AudioSystem>();
  AudioSource* source = MakeSource();

  static AudioSource* MakeSource() {
    auto* s = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    // Set while the object is already active, so that later enabling, as in
    // DisablingOrDestroyingStops, does not start it by itself.
    s->SetPlayOnAwake(false);
    s->SetClip(AudioTests::Tone(1.0f));
    return s;
  }
};

struct PlaybackCase {
  const char* name;
  float pitch;
  bool loop;
  float startTime;
  // Clock time to run, not clip time: at pitch 2, 0.45 s moves the clip on by 0.9 s.
  float seconds;
  bool playing;
  float time;  // read back while playing
};

TEST_F(Playback, ClipTimeFollowsTheClock) {
  const PlaybackCase cases[] = {
      {"a 1 s clip plays through 0.95 s", 1, false, 0, 0.95f, true, 0.95f},
      {"a 1 s clip has ended after 1.05 s", 1, false, 0, 1.05f, false, 0},
      {"at pitch 2 it plays through 0.45 s", 2, false, 0, 0.45f, true, 0.9f},
      {"at pitch 2 it has ended after 0.55 s", 2, false, 0, 0.55f, false, 0},
      {"looped it never ends", 1, true, 0, 5.5f, true, 0.5f},
      {"looped, 0.9 reads 0.1 after 0.2 s", 1, true, 0.9f, 0.2f, true, 0.1f},
      {"not looped, 0.9 has ended after 0.2 s", 1, false, 0.9f, 0.2f, false, 0},
      {"at pitch 0.5 a second is half the clip", 0.5f, false, 0, 1.0f, true, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one source, and some leave it playing, so each begins from a stop.
    source->Stop();
    source->SetPitch(c.pitch);
    source->SetLoop(c.loop);
    // Set while stopped, and Play must start from there: looped, 0.9 + 0.2 = 1.1 wraps to 0.1.
    source->SetTime(c.startTime);
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    tw.Seconds(c.seconds);
    EXPECT_EQ(source->IsPlaying(), c.playing);
    EXPECT_NEAR(source->Time(), c.time, 2e-3);
  }
}

TEST_F(Playback, ScheduledStartLandsOnItsSample) {
  tw.Seconds(0.1f);
  const double start = Audio::ClockTime() + 0.25;
  source->PlayScheduled(start);
  // A source waiting for its scheduled start already counts as playing, though it has no voice and
  // stays at sample 0.
  EXPECT_TRUE(source->IsPlaying());
  tw.Seconds(0.2f);
  EXPECT_EQ(source->TimeSamples(), 0);
  EXPECT_EQ(system.VoiceOf(source), nullptr);
  tw.Seconds(0.3f);
  // The clip has played since `start`, not since the frame in which the start fell.
  const double expected = (Audio::ClockTime() - start) * 8000;
  // TimeSamples gives whole samples, hence a tolerance of one; the voice's position keeps the
  // fraction and is held to a much closer one.
  EXPECT_NEAR(source->TimeSamples(), expected, 1.0);
  ASSERT_NE(system.VoiceOf(source), nullptr);
  EXPECT_NEAR(system.VoiceOf(source)->position, expected, 1e-3);
}

TEST_F(Playback, PlayDelayedWaitsOnTheAudioClock) {
  source->PlayDelayed(0.5f);
  tw.Seconds(0.45f);
  EXPECT_EQ(source->TimeSamples(), 0);
  tw.Seconds(0.2f);
  // 0.45 + 0.2 - 0.5 = 0.15 s played.
  EXPECT_NEAR(source->Time(), 0.15f, 0.02f);
}

TEST_F(Playback, OneShotsOverlapAndEndAfterTheirLength) {
  auto shot = AudioTests::Tone(0.5f);
  source->PlayOneShot(shot, 0.5f);
  source->PlayOneShot(shot, 1.0f);
  // One-shots sound beside the source's own clip and do not make it count as playing.
  EXPECT_FALSE(source->IsPlaying());
  tw.Seconds(0.45f);
  EXPECT_EQ(source->OneShotCount(), 2u);
  ASSERT_EQ(system.Voices().size(), 2u);
  EXPECT_TRUE(system.Voices()[0].oneShot);
  EXPECT_NE(system.Voices()[0].id, system.Voices()[1].id);
  // Voices are listed in the order they were started, with gain in proportion to the one-shot's
  // volume, 0.5 against 1.
  EXPECT_FLOAT_EQ(system.Voices()[0].gain * 2, system.Voices()[1].gain);
  EXPECT_FALSE(source->IsPlaying());
  tw.Seconds(0.1f);
  EXPECT_EQ(source->OneShotCount(), 0u);
  EXPECT_TRUE(system.Voices().empty());
}

TEST_F(Playback, PauseKeepsThePosition) {
  source->Play();
  tw.Seconds(0.3f);
  source->Pause();
  EXPECT_FALSE(source->IsPlaying());
  tw.Seconds(0.5f);
  EXPECT_NEAR(source->Time(), 0.3f, 2e-3);
  // A paused source gives up its voice; its position is kept by the source.
  EXPECT_EQ(system.VoiceOf(source), nullptr);
  source->UnPause();
  tw.Seconds(0.1f);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->Time(), 0.4f, 2e-3);
}

TEST_F(Playback, TimeScaleZeroChangesNothing) {
  Time::SetTimeScale(0);
  source->Play();
  tw.Seconds(0.5f);
  // Audio runs on unscaled time, so stopping game time holds back neither the clip nor the clock.
  EXPECT_NEAR(source->Time(), 0.5f, 2e-3);
  EXPECT_NEAR(Audio::ClockTime(), 0.5, 2e-3);
}

TEST_F(Playback, ApplicationPauseHaltsVoicesAndTheClock) {
  source->Play();
  tw.Seconds(0.3f);
  const double clock = Audio::ClockTime();
  tw.world().ApplicationPause(true);
  EXPECT_TRUE(system.ApplicationPaused());
  // The cast is unchecked: it relies on the test world running with a SilentBackend.
  EXPECT_TRUE(static_cast<SilentBackend&>(system.Backend()).Paused());
  tw.Seconds(0.5f);
  // Compared exactly, because a paused clock must not advance at all.
  EXPECT_DOUBLE_EQ(Audio::ClockTime(), clock);
  EXPECT_NEAR(source->Time(), 0.3f, 2e-3);
  tw.world().ApplicationPause(false);
  tw.Seconds(0.2f);
  EXPECT_NEAR(source->Time(), 0.5f, 2e-3);
  EXPECT_NEAR(Audio::ClockTime(), clock + 0.2, 2e-3);
}

TEST_F(Playback, DisablingOrDestroyingStops) {
  source->Play();
  source->PlayOneShot(AudioTests::Tone(0.5f));
  tw.Frames(2);
  source->SetEnabled(false);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(source->OneShotCount(), 0u);
  // The source reports the stop at once, but the system's voice list is checked after a frame has
  // rebuilt it.
  tw.Frames(1);
  EXPECT_TRUE(system.Voices().empty());

  source->SetEnabled(true);
  source->Play();
  tw.Frames(2);
  EXPECT_EQ(system.Voices().size(), 1u);
  DestroyImmediate(source->gameObject());
  // Destroying at once must clear the voice without waiting for a frame, since the voice's source
  // is gone; the next frame must not bring it back.
  EXPECT_TRUE(system.Voices().empty());
  tw.Frames(1);
  EXPECT_TRUE(system.Voices().empty());
}

TEST_F(Playback, PlayOnAwakeStartsWhenEnabledAndDisabledSourcesRefuse) {
  auto* go = GameObject::Create("Auto");
  go->SetActive(false);
  auto* s = go->AddComponent<AudioSource>();
  s->SetClip(AudioTests::Tone(1));
  s->Play();
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_TRUE(tw.log().Contains(LogLevel::Warning, "cannot play on a disabled audio source"));
  // Play-on-awake is left as it comes here, and the earlier Play was refused, so it is the
  // activation that starts the sound.
  go->SetActive(true);
  EXPECT_TRUE(s->IsPlaying());
}

TEST_F(Playback, PlayClipAtPointGoesWhenTheSoundEnds) {
  auto* s = AudioSource::PlayClipAtPoint(AudioTests::Tone(0.25f), {3, 0, 0}, 0.5f);
  ASSERT_NE(s, nullptr);
  // A Ref reads as empty once its object is destroyed, where a plain pointer would dangle.
  Ref<GameObject> object(s->gameObject());
  EXPECT_FLOAT_EQ(s->SpatialBlend(), 1);
  Time::SetTimeScale(0);  // the audio clock, not game time, decides
  tw.Seconds(0.2f);
  EXPECT_TRUE(object);
  tw.Seconds(0.1f);
  EXPECT_FALSE(object);
}

TEST_F(Playback, TheSilentBackendRecordsWhatTheSystemWorkedOut) {
  source->SetSpatialBlend(1);
  source->transform()->SetPosition({2, 0, 0});
  source->Play();
  tw.Frames(3);
  auto& silent = static_cast<SilentBackend&>(system.Backend());
  ASSERT_EQ(silent.Voices().size(), 1u);
  // One sync for each of the three frames.
  EXPECT_EQ(silent.SyncCount(), 3);
  EXPECT_EQ(silent.Voices()[0].id, system.Voices()[0].id);
  // Two units straight to the right: half the gain, as 1 / distance gives, and pan fully right.
  EXPECT_FLOAT_EQ(silent.Voices()[0].gain, 0.5f);
  EXPECT_FLOAT_EQ(silent.Voices()[0].pan, 1);
}

TEST_F(Playback, OnlyTheLoudestVoicesAreAudibleAndTheRestKeepTime) {
  std::vector<AudioSource*> sources;
  for (int i = 0; i < AudioSystem::kMaxVoices + 6; ++i) {
    auto* s = MakeSource();
    // Volume rises with the index, so the first six sources are the quietest and must be the ones
    // left inaudible.
    s->SetVolume(static_cast<float>(i + 1) / 100.0f);
    s->SetLoop(true);
    s->Play();
    sources.push_back(s);
  }
  tw.Seconds(0.5f);
  int audible = 0;
  for (const auto& v : system.Voices()) audible += v.audible;
  EXPECT_EQ(audible, AudioSystem::kMaxVoices);
  for (int i = 0; i < 6; ++i) {
    ASSERT_NE(system.VoiceOf(sources[static_cast<std::size_t>(i)]), nullptr);
    EXPECT_FALSE(system.VoiceOf(sources[static_cast<std::size_t>(i)])->audible) << i;
    // Inaudible voices still move through their clips, so they are in the right place when they
    // are heard again.
    EXPECT_NEAR(sources[static_cast<std::size_t>(i)]->Time(), 0.5f, 2e-3);
  }
  EXPECT_TRUE(system.VoiceOf(sources.back())->audible);
}

}  // namespace
