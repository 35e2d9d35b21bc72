#include <gtest/gtest.h>

#include <algorithm>

#include "content/scenes/Scenes.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/camera/CameraManager.h"
#include "game/camera/config/DefaultConfigs.h"
#include "game/camera/effects/EffectManager.h"
#include "game/camera/effects/FireKick.h"
#include "game/camera/effects/ShakeEffects.h"
#include "game/camera/effects/SpringEffects.h"
#include "game/camera/modes/DeadCameraMode.h"
#include "game/camera/modes/FPSCameraMode.h"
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
  auto* dead = dynamic_cast<DeadCameraMode*>(manager->GetCameraModeByType(Modes::Type::Dead));
  auto* fps = dynamic_cast<FPSCameraMode*>(manager->GetCameraModeByType(Modes::Type::FPS));
  ASSERT_NE(dead, nullptr);
  ASSERT_NE(fps, nullptr);
  EXPECT_NE(dead->GetComponent<DeadConfig>(), nullptr);
  EXPECT_NE(fps->GetComponent<FPSConfig>(), nullptr);
  EXPECT_FALSE(dead->gameObject()->ActiveSelf());
  // The dead camera takes over from the third-person one and circles the hero, looking down.
  manager->SetMode(Modes::Type::Dead);
  tw_.Seconds(4);
  EXPECT_EQ(manager->GetCurrentCameraMode(), dead);
  EXPECT_FALSE(manager->InTransition());
  EXPECT_GT(camera_->transform()->Position().y, hero_->transform()->Position().y + 1);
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
  const Vector3 start = hero_->transform()->Position();
  input.PressKey(KeyCode::LeftShift);
  input.PressKey(KeyCode::W);
  tw_.Seconds(1);
  EXPECT_TRUE(shake->Playing);
  EXPECT_TRUE(shake->Loop);
  EXPECT_TRUE(tw_.log().Contains(LogLevel::Debug, "Camera effect SprintShake started"));
  EXPECT_GT(Vector3::Distance(hero_->transform()->Position(), start), 6);  // faster than the walk's 4 m/s
  input.ReleaseKey(KeyCode::LeftShift);
  tw_.Seconds(0.5f);
  EXPECT_FALSE(shake->Playing);
  EXPECT_TRUE(tw_.log().Contains(LogLevel::Debug, "Camera effect SprintShake stopped"));
  input.ReleaseKey(KeyCode::W);
  tw_.Seconds(2);  // the camera settles behind the hero

  auto height = [&] { return camera_->transform()->Position().y - hero_->transform()->Position().y; };
  const float steady = height();
  input.PressKey(KeyCode::Space);
  tw_.Frames(1);
  input.ReleaseKey(KeyCode::Space);
  auto* fall = EffectManager::Instance()->GetComponent<CameraEffects::Fall>();
  bool landed = false;
  float lowest = steady;
  for (int i = 0; i < 150; ++i) {
    tw_.Frames(1);
    landed = landed || fall->Playing;
    if (landed) lowest = std::min(lowest, height());
  }
  EXPECT_TRUE(landed);
  EXPECT_GT(fall->ImpactVelocity, 5);
  EXPECT_TRUE(tw_.log().Contains(LogLevel::Debug, "Camera effect Fall started"));
  EXPECT_TRUE(tw_.log().Contains(LogLevel::Debug, "Camera effect Fall stopped"));
  EXPECT_LT(lowest, steady - 0.05f);  // the camera dipped with the bounce
  EXPECT_NEAR(hero_->transform()->Position().y, start.y, 1e-4);
  EXPECT_FALSE(tw_.log().Contains(LogLevel::Error, "Camera effect"));
}

}  // namespace
