/*
 * Plays sources through the OpenAL backend in loopback mode, where the mix is rendered into memory
 * and can be measured. The fixture sets up a listener and a looping spatial tone; a test then
 * moves or changes the source, mixes one second and compares the loudness of the two channels.
 * Further checks count playing sources and buffers, to see that voices are limited, given up and
 * taken back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenALBackend.h"
#include "tests/engine/audio/AudioTestClips.h"
#include "tests/support/TestWorld.h"

using namespace Engine;

namespace {

constexpr int kRate = 48000;

struct Loopback : ::testing::Test {
  Testing::TestWorld tw;
  // Bound to the world declared just above, so tw must stay the earlier member.
  AudioSystem& system = tw.world().GetSystem<AudioSystem>();
  OpenALBackend* openal = nullptr;
  AudioSource* source = nullptr;

  void SetUp() override {
    std::string reason;
    auto backend = OpenALBackend::OpenLoopback(kRate, reason);
    ASSERT_NE(backend, nullptr) << reason;
    // The raw pointer is taken before ownership moves to the system, and is valid only as long as
    // the system keeps this backend.
    openal = backend.get();
    system.SetBackend(std::move(backend));
    GameObject::Create("Ears")->AddComponent<AudioListener>();
    source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    // 440 Hz over exactly one second is a whole number of cycles, so the loop joins without a
    // click that would disturb the measured level.
    source->SetClip(AudioTests::Tone(1, kRate, 440));
    source->SetLoop(true);
    source->SetSpatialBlend(1);
    source->Play();
  }

  // Root mean square of each channel over the last half of one second mixed into memory.
  std::pair<double, double> MixOneSecond() {
    // A frame has to run first, so that changes made to the source reach the backend before it
    // renders.
    tw.Frames(1);
    std::vector<float> out(2 * kRate);
    EXPECT_TRUE(openal->Render(out));
    double left = 0, right = 0;
    // Starts at value 48000, which is frame 24000: the first half second may still carry the
    // change from the previous position. The start is even, so i stays on the left channel.
    for (std::size_t i = out.size() / 2; i < out.size(); i += 2) {
      left += out[i] * out[i];
      right += out[i + 1] * out[i + 1];
    }
    // Two channels and half the buffer: 96000 / 4 = 24000 frames summed.
    const double n = static_cast<double>(out.size() / 4);
    return {std::sqrt(left / n), std::sqrt(right / n)};
  }
};

TEST_F(Loopback, ASourceOnTheRightIsLouderOnTheRight) {
  source->transform()->SetPosition({3, 0, 0});
  auto [left, right] = MixOneSecond();
  EXPECT_EQ(openal->PlayingSources(), 1);
  EXPECT_EQ(openal->BufferCount(), 1u);
  EXPECT_GT(right, 0.01);
  EXPECT_GT(right, 2 * left);

  source->transform()->SetPosition({-3, 0, 0});
  auto [left2, right2] = MixOneSecond();
  EXPECT_GT(left2, 2 * right2);
}

TEST_F(Loopback, TwiceTheDistanceIsAsMuchQuieterAsTheRolloffSays) {
  struct Case {
    AudioRolloffMode mode;
    float expectedRatio;  // gain at 4 m over gain at 2 m
  };
  // Logarithmic: 1/4 over 1/2. Linear from 1 m to 9 m: 5/8 over 7/8.
  const Case cases[] = {{AudioRolloffMode::Logarithmic, 0.5f}, {AudioRolloffMode::Linear, 5.0f / 7.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    source->SetRolloffMode(c.mode);
    source->SetMinDistance(1);
    source->SetMaxDistance(9);
    source->transform()->SetPosition({0, 0, 2});
    auto [l1, r1] = MixOneSecond();
    source->transform()->SetPosition({0, 0, 4});
    auto [l2, r2] = MixOneSecond();
    EXPECT_GT(l1, 0.01);
    EXPECT_NEAR(l2 / l1, c.expectedRatio, 0.03);
    EXPECT_NEAR(r2 / r1, c.expectedRatio, 0.03);
    EXPECT_NEAR(l1, r1, 0.02 * l1);  // straight ahead: both ears alike
  }
}

TEST_F(Loopback, ApplicationPauseSilencesAndVirtualVoicesFreeTheirSources) {
  source->transform()->SetPosition({0, 0, 1});
  auto [left, right] = MixOneSecond();
  EXPECT_GT(left + right, 0.01);
  tw.world().ApplicationPause(true);
  auto [pl, pr] = MixOneSecond();
  EXPECT_LT(pl + pr, 1e-4);
  tw.world().ApplicationPause(false);
  source->Stop();
  // The backend learns of the stop in the next frame, not in Stop itself.
  tw.Frames(1);
  EXPECT_EQ(openal->PlayingSources(), 0);
}

}  // namespace

namespace {

TEST_F(Loopback, SixtyFourVoicesAreRenderedAndTheQuietestWait) {
  source->transform()->SetPosition({0, 0, 1});
  std::vector<AudioSource*> more;
  for (int i = 0; i < 70; ++i) {
    auto* s = GameObject::Create("Crowd")->AddComponent<AudioSource>();
    s->SetClip(source->Clip());
    s->SetLoop(true);
    s->SetVolume(0.1f + 0.01f * static_cast<float>(i));
    s->Play();
    more.push_back(s);
  }
  tw.Frames(2);
  EXPECT_EQ(openal->PlayingSources(), OpenALBackend::kVoices);
  EXPECT_EQ(openal->BufferCount(), 1u);  // one clip, one buffer
  // The quietest wait unrendered; once louder ones stop, they are rendered again.
  for (int i = 69; i >= 20; --i) more[static_cast<std::size_t>(i)]->Stop();
  tw.Frames(2);
  // Stopping 69 down to 20 leaves crowd sources 0 to 19, the quietest ones, and the fixture's own:
  // 20 + 1 = 21.
  EXPECT_EQ(openal->PlayingSources(), 21);
}

}  // namespace
