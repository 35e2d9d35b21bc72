/*
 * Checks the gain, pan and direction the audio system works out for each source. The first test
 * calls the distance formula directly; the Voices fixture goes through real sources, where a frame
 * must run after a change before the voice shows it. The final gain is a product of source volume,
 * blended distance gain, mixer group volumes up the parent chain and listener volume. Other tests
 * cover mixer file errors and which listener counts.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "tests/engine/audio/AudioTestClips.h"
#include "tests/support/TestWorld.h"

using namespace Engine;

namespace {

TEST(Attenuation, DistanceAloneByRolloff) {
  struct Case {
    AudioRolloffMode mode;
    float min, max, distance, gain;
  };
  // Linear gain is (max - d) / (max - min): at 8.5 with range 1 to 11 it is 2.5 / 10 = 0.25, and
  // it ends at 0. Logarithmic gain stops falling at the maximum instead, so at 40 with maximum 10
  // it stays 1 / 10.
  const Case cases[] = {
      {AudioRolloffMode::Logarithmic, 1, 500, 0.5f, 1},  // inside the minimum distance
      {AudioRolloffMode::Logarithmic, 1, 500, 2, 0.5f},  // min / d
      {AudioRolloffMode::Logarithmic, 2, 500, 8, 0.25f},
      {AudioRolloffMode::Logarithmic, 1, 10, 40, 0.1f},  // held at the maximum distance
      {AudioRolloffMode::Linear, 1, 11, 1, 1},
      {AudioRolloffMode::Linear, 1, 11, 6, 0.5f},
      {AudioRolloffMode::Linear, 1, 11, 8.5f, 0.25f},
      {AudioRolloffMode::Linear, 1, 11, 11, 0},
      {AudioRolloffMode::Linear, 1, 11, 30, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "min " << c.min << " max " << c.max << " d " << c.distance);
    EXPECT_NEAR(AudioSystem::DistanceAttenuation(c.mode, c.min, c.max, c.distance), c.gain, 1e-6);
  }
}

// tw is declared before system because members are initialised in that order and the reference is
// taken from the world. Speaker loops its clip so that the voice does not run out during a test.
struct Voices : ::testing::Test {
  Testing::TestWorld tw;
  AudioSystem& system = tw.world().GetSystem<AudioSystem>();

  AudioSource* Speaker(Vector3 at, float volume, float blend) {
    auto* s = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    s->transform()->SetPosition(at);
    s->SetClip(AudioTests::Tone(1));
    s->SetLoop(true);
    s->SetVolume(volume);
    s->SetSpatialBlend(blend);
    s->Play();
    return s;
  }
  // Returns a reference, so a missing voice needs something to refer to: the static default stands
  // in after the failure is recorded. ASSERT_NE cannot be used here, since it needs a function
  // returning void.
  const AudioVoice& VoiceOf(AudioSource* s) {
    const AudioVoice* v = system.VoiceOf(s);
    EXPECT_NE(v, nullptr);
    static AudioVoice none;
    return v ? *v : none;
  }
};

TEST_F(Voices, SpatialBlendMixesTwoDAndDistanceGain) {
  // 4 m away with minimum distance 1: the logarithmic distance gain is 0.25.
  struct Case {
    float blend, gain, pan;
  };
  // Gain is volume x ((1 - blend) + blend x 0.25), so blend 0.5 gives 0.8 x 0.625 = 0.5. Pan
  // scales with blend too, as the source lies fully to the right.
  const Case cases[] = {{0, 0.8f, 0}, {0.5f, 0.8f * (0.5f + 0.5f * 0.25f), 0.5f}, {1, 0.2f, 1}};
  GameObject::Create("Ears")->AddComponent<AudioListener>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blend);
    auto* s = Speaker({4, 0, 0}, 0.8f, c.blend);
    tw.Frames(1);
    EXPECT_NEAR(VoiceOf(s).gain, c.gain, 1e-6);
    EXPECT_NEAR(VoiceOf(s).pan, c.pan, 1e-6);
    EXPECT_NEAR(VoiceOf(s).distance, 4, 1e-5);
    DestroyImmediate(s->gameObject());
  }
}

// There is no listener object here, and the expected values put the ears at the origin facing +z:
// gain is (11 - 6) / 10 = 0.5. The rolloff is changed after Play and still counts.
TEST_F(Voices, LinearRolloffThroughTheSource) {
  auto* s = Speaker({0, 0, 6}, 1, 1);
  s->SetRolloffMode(AudioRolloffMode::Linear);
  s->SetMinDistance(1);
  s->SetMaxDistance(11);
  tw.Frames(1);
  EXPECT_NEAR(VoiceOf(s).gain, 0.5f, 1e-6);
  EXPECT_NEAR(VoiceOf(s).direction.z, 1, 1e-6);
  EXPECT_NEAR(VoiceOf(s).pan, 0, 1e-6);
}

TEST_F(Voices, GroupAndListenerVolumesScale) {
  std::string reason;
  ASSERT_TRUE(system.Mixer().Load(R"({"groups": [{"name": "Bus", "volume": 0.8},
                                                 {"name": "Shots", "parent": "Bus", "volume": 0.5}]})",
                                  reason))
      << reason;
  auto* s = Speaker({0, 0, 0}, 0.5f, 0);
  s->SetOutputAudioMixerGroup(AudioMixerGroup::Find("Shots"));
  ASSERT_NE(s->OutputAudioMixerGroup(), nullptr);
  tw.Frames(1);
  EXPECT_NEAR(VoiceOf(s).gain, 0.5f * 0.5f * 0.8f, 1e-6);
  AudioListener::SetVolume(0.5f);
  tw.Frames(1);
  EXPECT_NEAR(VoiceOf(s).gain, 0.5f * 0.5f * 0.8f * 0.5f, 1e-6);
  AudioMixerGroup::Find("Bus")->SetVolume(0);
  tw.Frames(1);
  EXPECT_EQ(VoiceOf(s).gain, 0);
  s->SetMute(true);
  // Opening the bus again leaves mute as the only reason for a zero gain.
  AudioMixerGroup::Find("Bus")->SetVolume(1);
  tw.Frames(1);
  EXPECT_EQ(VoiceOf(s).gain, 0);
  EXPECT_TRUE(s->IsPlaying());  // muted, still keeping time
}

TEST_F(Voices, MixerFilesAreChecked) {
  // Each row pairs a file with a fragment of the expected message. Byte positions count from 1:
  // the N of NaN has 36 bytes before it, hence 37. 1e400 is well-formed JSON but too large for a
  // double, so it is reported like Infinity.
  const std::pair<const char*, const char*> bad[] = {
      {"[]", "\"groups\" list"},
      {R"({"groups": [{"volume": 1}]})", "needs a \"name\""},
      {R"({"groups": [{"name": "Music", "parent": "Master"}]})", "not defined before it"},
      {R"({"groups": [{"name": "A"}, {"name": "A"}]})", "defined twice"},
      {R"({"groups": [{"name": "A", "volume": "loud"}]})", "not a number"},
      {R"({"groups": [{"name": "A"}, {"name": "B", "volume": 2}]})", "not a number from 0 to 1"},
      // Not JSON, but the number is the fault, not the file's shape.
      {R"({"groups": [{"name": "A", "volume": NaN}]})", "byte 37: not a finite number"},
      {R"({"groups": [{"name": "A", "volume": Infinity}]})", "not a finite number"},
      {R"({"groups": [{"name": "A", "volume": -Infinity}]})", "not a finite number"},
      {R"({"groups": [{"name": "A", "volume": 1e400}]})", "not a finite number"},
      {R"({"groups": [{"name": "A", "volume": 1}, ]})", "not valid JSON"},
      // A name from the file reaches the log only when it is plain.
      {R"({"groups": [{"name": "\u001b[2J"}, {"name": "\u001b[2J"}]})", "group \"?\" is defined twice"},
      {R"({"groups": [{"name": "A", "parent": "x\nerror: forged"}]})", "names parent \"?\""},
  };
  for (const auto& [text, reason] : bad) {
    SCOPED_TRACE(text);
    AudioMixer mixer;
    std::string why;
    EXPECT_FALSE(mixer.Load(text, why));
    EXPECT_NE(why.find(reason), std::string::npos) << why;
    EXPECT_TRUE(mixer.Groups().empty());  // none of a refused file's groups, not even the good ones
  }
}

TEST_F(Voices, TheContentMixerHasTheGameGroups) {
  for (const char* name : {"Master", "Music", "Effects"}) EXPECT_NE(system.Mixer().Find(name), nullptr) << name;
}

TEST_F(Voices, TheListenersTransformIsTheEars) {
  auto* ears = GameObject::Create("Ears");
  ears->AddComponent<AudioListener>();
  ears->transform()->SetPosition({10, 0, 0});
  // The turn maps the listener's forward to +x and its right to -z, so a source at +z pans to -1.
  // The one ahead is 2 m away, giving a gain of 1 / 2.
  ears->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // facing +x
  auto* ahead = Speaker({12, 0, 0}, 1, 1);
  auto* left = Speaker({10, 0, 2}, 1, 1);  // +z is on the left of a listener facing +x
  tw.Frames(1);
  EXPECT_NEAR(VoiceOf(ahead).direction.z, 1, 1e-5);
  EXPECT_NEAR(VoiceOf(ahead).pan, 0, 1e-5);
  EXPECT_NEAR(VoiceOf(ahead).gain, 0.5f, 1e-5);
  EXPECT_NEAR(VoiceOf(left).pan, -1, 1e-5);
}

TEST_F(Voices, ASecondListenerWarnsAndIsIgnored) {
  auto* first = GameObject::Create("First");
  first->AddComponent<AudioListener>();
  auto* second = GameObject::Create("Second");
  second->transform()->SetPosition({100, 0, 0});
  auto* ignored = second->AddComponent<AudioListener>();
  EXPECT_TRUE(tw.log().Contains(LogLevel::Warning, "a second audio listener is ignored"));
  auto* s = Speaker({2, 0, 0}, 1, 1);
  tw.Frames(1);
  EXPECT_NEAR(VoiceOf(s).distance, 2, 1e-5);
  EXPECT_EQ(system.Listener(), first->GetComponent<AudioListener>());
  // The ignored listener is kept in reserve: it takes over as soon as the first is destroyed,
  // without a frame in between. Until then the speaker is 2 m away, not the 98 m it would be from
  // the second.
  DestroyImmediate(first);
  EXPECT_EQ(system.Listener(), ignored);
}

}  // namespace
