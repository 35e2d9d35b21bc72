/*
 * Checks sound through the real scenes: the menu's looping music, then the hero's footsteps and
 * the car's engine in the game scene. Each test installs the content into a fresh world, loads a
 * scene and steps a few frames before looking objects up. Results are read from the audio sources,
 * the audio system and the log.
 */
#include <gtest/gtest.h>

#include "content/scenes/Scenes.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;

TEST(SceneAudio, TheMenuPlaysItsMusicOnTheMusicGroup) {
  TestWorld tw;
  Content::Install(tw.world());
  SceneManager::LoadScene("Menu");
  tw.Frames(3);
  GameObject* music = GameObject::Find("MenuMusic");
  ASSERT_NE(music, nullptr);
  auto* source = music->GetComponent<AudioSource>();
  ASSERT_NE(source->Clip(), nullptr);
  EXPECT_NEAR(source->Clip()->Length(), 32, 1e-3);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_TRUE(source->Loop());
  ASSERT_NE(source->OutputAudioMixerGroup(), nullptr);
  EXPECT_EQ(source->OutputAudioMixerGroup()->Name(), "Music");
  EXPECT_EQ(tw.log().Count(LogLevel::Error), 0);
}

TEST(SceneAudio, TheHeroStepsWhileWalkingAndTheCarEngineRisesWithSpeed) {
  TestWorld tw;
  Content::Install(tw.world());
  SceneManager::LoadScene("Game");
  tw.Frames(2);
  AudioSystem& audio = tw.world().GetSystem<AudioSystem>();
  ASSERT_NE(audio.Listener(), nullptr);
  EXPECT_EQ(audio.Listener()->Name(), "Main Camera");

  GameObject* hero = GameObject::Find("Hero");
  ASSERT_NE(hero, nullptr);
  auto* feet = hero->GetComponent<AudioSource>();
  ASSERT_NE(feet, nullptr);
  // A second at rest gives the zero baseline, without which a later step sound could not be put
  // down to the walking.
  tw.Seconds(1);
  EXPECT_EQ(feet->OneShotCount(), 0u);  // standing still
  bool stepped = false;
  for (int i = 0; i < 60 && !stepped; ++i) {
    // At 60 frames a second, 4/60 per frame makes 4 units a second. The loop ends at the first
    // step sound, or after about 4 units without one.
    hero->transform()->Translate({0, 0, 4.0f / 60}, Space::World);
    tw.Frames(1);
    stepped = feet->OneShotCount() > 0;
  }
  EXPECT_TRUE(stepped);
  EXPECT_TRUE(tw.log().Contains(LogLevel::Debug, "audio: Hero plays footstep once"));

  GameObject* car = GameObject::Find("DemoCar");
  ASSERT_NE(car, nullptr);
  auto* engine = car->GetComponent<AudioSource>();
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(engine->IsPlaying());
  tw.Seconds(5);  // the car drives its laps
  EXPECT_GT(engine->Pitch(), 1.1f);
  ASSERT_NE(audio.VoiceOf(engine), nullptr);
  EXPECT_FLOAT_EQ(audio.VoiceOf(engine)->pitch, engine->Pitch());
  EXPECT_TRUE(tw.log().Contains(LogLevel::Debug, "DemoCar: engine loop at pitch"));
  // The scene is loaded without the splash before it, so only the sound's own errors count here.
  EXPECT_FALSE(tw.log().Contains(LogLevel::Error, "audio"));
}
