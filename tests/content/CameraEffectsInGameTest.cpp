/*
 * Loads the Game scene into a test world and checks its camera modes and effects: what the rig and
 * the effect manager carry, and how the camera answers a switch to the dead mode, a sprint and a
 * hard landing. The fixture loads the scene and steps it before each test, then looks up the hero
 * and the main camera. The tests drive modes, input, physics and time, and read the outcome from
 * components, transforms and the log.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "content/scenes/Scenes.h"
#include "engine/input/Input.h"
#include "engine/input/VirtualInput.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/camera/CameraManager.h"
#include "game/camera/config/DefaultConfigs.h"
#include "game/camera/effects/EffectManager.h"
#include "game/camera/effects/FireKick.h"
#include "game/camera/effects/ShakeEffects.h"
#include "game/camera/effects/SpringEffects.h"
#include "game/camera/modes/DeadCameraMode.h"
#include "game/camera/modes/FPSCameraMode.h"
#include "game/characters/damage/HitEntity.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using namespace Game::Character;
using Engine::Testing::TestWorld;

namespace {

class GameCameraEffects : public ::testing::Test {
 protected:
  GameCameraEffects() {
    Content::Install(tw_.world());
    SceneManager::LoadScene("Game");
    // The lookups come after these frames, so they find the scene once it has run.
    tw_.Frames(2);
    hero_ = GameObject::Find("Hero");
    camera_ = Camera::Main();
  }
  TestWorld tw_;
  GameObject* hero_ = nullptr;
  Camera* camera_ = nullptr;
};

TEST_F(GameCameraEffects, TheRigCarriesTheDeadAndFirstPersonModesWithTheirStores) {
  CameraManager* manager = CameraManager::Instance();
  ASSERT_NE(manager, nullptr);
  // The cast gives null for a missing mode as well as for one of another class, so one check
  // covers both.
  auto* dead = dynamic_cast<DeadCameraMode*>(manager->GetCameraModeByType(Modes::Type::Dead));
  auto* fps = dynamic_cast<FPSCameraMode*>(manager->GetCameraModeByType(Modes::Type::FPS));
  ASSERT_NE(dead, nullptr);
  ASSERT_NE(fps, nullptr);
  EXPECT_NE(dead->GetComponent<DeadConfig>(), nullptr);
  EXPECT_NE(fps->GetComponent<FPSConfig>(), nullptr);
  EXPECT_FALSE(dead->gameObject()->ActiveSelf());
  // The dead camera takes over from the third-person one and circles the hero, looking down.
  manager->SetMode(Modes::Type::Dead);
  // Long enough for the blend between modes to end, which InTransition confirms before the pose is
  // judged.
  tw_.Seconds(4);
  EXPECT_EQ(manager->GetCurrentCameraMode(), dead);
  EXPECT_FALSE(manager->InTransition());
  EXPECT_GT(camera_->transform()->Position().y, hero_->transform()->Position().y + 1);
  // A forward y below -0.7 means looking down by more than about 44 degrees.
  EXPECT_LT(camera_->transform()->Forward().y, -0.7f);
}

TEST_F(GameCameraEffects, TheEffectManagerCarriesTheGamesEffectsWithMassesAboveZero) {
  EffectManager* effects = EffectManager::Instance();
  ASSERT_NE(effects, nullptr);
  EXPECT_EQ(effects->effects.size(), 3u);
  auto* fall = effects->GetComponent<CameraEffects::Fall>();
  ASSERT_NE(fall, nullptr);
  EXPECT_GT(fall->Mass, 0);
  EXPECT_GT(fall->Force, 0);
  EXPECT_GT(fall->ForceFrames, 0);
  // Create must hand back the component already on the manager, not a second one; the lookup by
  // enum below follows the same rule.
  EXPECT_EQ(effects->Create<CameraEffects::Fall>(), fall);
  EXPECT_NE(effects->GetComponent<CameraEffects::SprintShake>(), nullptr);
  auto* kick = effects->GetComponent<CameraEffects::FireKick>();
  ASSERT_NE(kick, nullptr);
  EXPECT_LE(kick->KickTime, kick->Length);
  EXPECT_EQ(effects->Create(CameraEffects::Type::FireKick), kick);
  for (const auto& effect : effects->effects) EXPECT_EQ(effect->viewCamera.Get(), camera_);
}

TEST_F(GameCameraEffects, TheHerosSprintShakesTheCameraAndItsHardLandingBouncesIt) {
  ASSERT_NE(hero_, nullptr);
  auto& input = tw_.world().GetSystem<InputSystem>();
  auto* shake = EffectManager::Instance()->GetComponent<CameraEffects::SprintShake>();
  ASSERT_NE(shake, nullptr);
  // The player sprints while the Sprint button is held and the stick pushed.
  input.PressKey(KeyCode::W);
  VirtualInput::Current()->PressButton("Sprint");
  tw_.Seconds(1);
  EXPECT_TRUE(shake->Playing);
  // A looping effect does not run out by itself, so Playing turning false after the release shows
  // that it was stopped.
  EXPECT_TRUE(shake->Loop);
  EXPECT_TRUE(tw_.log().Contains(LogLevel::Debug, "Camera effect SprintShake started"));
  VirtualInput::Current()->ReleaseButton("Sprint");
  tw_.Seconds(0.5f);
  EXPECT_FALSE(shake->Playing);
  EXPECT_TRUE(tw_.log().Contains(LogLevel::Debug, "Camera effect SprintShake stopped"));
  input.ReleaseKey(KeyCode::W);
  // With the 1 s and 0.5 s above this makes 5.5 s, just past that limit.
  tw_.Seconds(4);  // past the first 5 s of the level, when landings play no effect

  // Dropped from 12 m the player lands at about 15 m/s: it hurts, and the camera bounces.
  auto* body = hero_->GetComponent<Rigidbody>();
  ASSERT_NE(body, nullptr);
  // Read before the drop, to compare with the health after landing.
  const float health = hero_->GetComponent<Game::Character::HitEntity>()->Health.Current;
  body->SetPosition(hero_->transform()->Position() + Vector3{0, 12, 0});
  auto* fall = EffectManager::Instance()->GetComponent<CameraEffects::Fall>();
  bool landed = false;
  // Falling 12 m to reach 15 m/s takes about 1.6 s. Polling after each frame catches the effect
  // while it plays, and 150 frames bound the wait if the hero never lands.
  for (int i = 0; i < 150 && !landed; ++i) {
    tw_.Frames(1);
    landed = fall->Playing;
  }
  EXPECT_TRUE(landed);
  EXPECT_GT(fall->ImpactVelocity, 10);
  EXPECT_TRUE(tw_.log().Contains(LogLevel::Debug, "Camera effect Fall started"));
  EXPECT_LT(hero_->GetComponent<Game::Character::HitEntity>()->Health.Current, health);
  // Nothing here stops the bounce; it has to end by itself within this time.
  tw_.Seconds(2);
  EXPECT_TRUE(tw_.log().Contains(LogLevel::Debug, "Camera effect Fall stopped"));
  EXPECT_FALSE(tw_.log().Contains(LogLevel::Error, "Camera effect"));
}

}  // namespace
