/*
 * Plays the hero's animation in the real game scene by pressing and releasing a key, and samples
 * the scene's beacon at set times of its loop. Results are read from the animator and from the
 * log, where short-lived things such as footsteps can still be found after they have passed.
 */
#include <gtest/gtest.h>

#include "content/scenes/Scenes.h"
#include "engine/animation/Animator.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "tests/support/LogFilters.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;

// Idle, walk and run are all the one state "Grounded"; the Forward value tells them apart. That is
// why the state's name is the same at each check while the value and the log lines differ.
TEST(HeroAnimation, TheHeroWalksIdlesAndStepsAsItMoves) {
  TestWorld tw;
  Screen::SetResolution(1280, 720, false);
  tw.world().GetSystem<EventSystem>();
  Content::Install(tw.world());
  SceneManager::LoadScene("Game");
  tw.Frames(2);
  GameObject* hero = GameObject::Find("Hero");
  ASSERT_NE(hero, nullptr);
  auto* animator = hero->GetComponent<Animator>();
  ASSERT_NE(animator, nullptr);
  ASSERT_TRUE(animator->isInitialized());
  ASSERT_NE(animator->GetBoneTransform(HumanBone::RightHand), nullptr);
  tw.Seconds(0.5f);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Grounded"));
  EXPECT_TRUE(tw.log().Contains(LogLevel::Debug, "Hero animation: Grounded (idle)"));

  auto& input = tw.world().GetSystem<InputSystem>();
  // The key stays down until ReleaseKey, so the hero keeps moving through the two seconds that
  // follow, long enough to log both the walk and the run and a step of each foot.
  input.PressKey(KeyCode::W);
  tw.Seconds(2);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Grounded"));
  // The keys push the stick fully; without a sprint the movement controller takes 0.8 of it.
  EXPECT_NEAR(animator->GetFloat("Forward"), 0.8f, 0.05f);
  EXPECT_TRUE(tw.log().Contains(LogLevel::Debug, "Hero animation: Grounded (walk)"));
  EXPECT_TRUE(tw.log().Contains(LogLevel::Debug, "Hero animation: Grounded (run)"));
  EXPECT_TRUE(tw.log().Contains(LogLevel::Debug, "Hero footstep: left"));
  EXPECT_TRUE(tw.log().Contains(LogLevel::Debug, "Hero footstep: right"));
  input.ReleaseKey(KeyCode::W);
  tw.Seconds(2);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Grounded"));
  EXPECT_TRUE(tw.log().Contains(LogLevel::Debug, "Hero animation: Grounded (idle)"));
  // Near zero and not exactly zero, which leaves room for a value that eases out.
  EXPECT_LT(animator->GetFloat("Forward"), 0.05f);
  EXPECT_EQ(TestSupport::WarningsBesidesFirstStart(tw.log()), 0);
}

// The waits add up, so each check belongs to one moment of the loop: about 0.5 s, 1.9 s and 2.2 s.
// A change to one wait shifts all the later ones.
TEST(AnimatedProps, TheBeaconBobsTurnsItsLampAndBlinks) {
  TestWorld tw;
  Content::Install(tw.world());
  SceneManager::LoadScene("Game");
  tw.Frames(2);
  GameObject* beacon = GameObject::Find("Beacon");
  ASSERT_NE(beacon, nullptr);
  Transform* lamp = beacon->transform()->Find("Lamp");
  ASSERT_NE(lamp, nullptr);
  tw.Seconds(0.5f);
  EXPECT_GT(beacon->transform()->Position().y, 3.1f);
  EXPECT_GT(lamp->LocalEulerAngles().y, 45);
  tw.Seconds(1.4f);  // 1.9 s into the loop: the lamp is off
  // Asks for the lamp's own active flag, which is what the blink switches, and not for the state
  // of its parents.
  EXPECT_FALSE(lamp->gameObject()->ActiveSelf());
  tw.Seconds(0.3f);
  EXPECT_TRUE(lamp->gameObject()->ActiveSelf());
}
