/*
 * Moves the hero far across the city in one step and checks that the main camera comes after it
 * and still has it in view.
 */
#include <gtest/gtest.h>
#include "game/camera/CameraManager.h"

#include "content/scenes/Scenes.h"
#include "engine/render/Camera.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;

TEST(GameScene, MainCameraFollowsTheHeroAndKeepsItOnScreen) {
  TestWorld tw;
  Content::Install(tw.world());
  SceneManager::LoadScene("Game");
  tw.Frames(2);

  Camera* cam = Camera::Main();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->Name(), "Main Camera");
  GameObject* hero = GameObject::Find("Hero");
  ASSERT_NE(hero, nullptr);

  Vector3 before = cam->transform()->Position();
  // From the spawn at (-150, 0, -120) this is a jump of about 211 m, so a camera that follows
  // moves far more than the 10 asked for.
  hero->transform()->SetPosition({20, 0, 5});
  tw.Seconds(3);
  Vector3 after = cam->transform()->Position();
  EXPECT_GT(Vector3::Distance(before, after), 10);

  Vector3 s = cam->WorldToScreenPoint(hero->transform()->Position());
  // A point behind the camera can also project into the screen's rectangle, so the depth is
  // checked before x and y.
  EXPECT_GT(s.z, 0);
  EXPECT_TRUE(Rect(0, 0, 1280, 720).Contains({s.x, s.y})) << s;
  // The third-person camera follows it, and the scene's monitor reports the camera's distance.
  EXPECT_TRUE(tw.log().Contains(LogLevel::Debug, "Camera distance"));
  EXPECT_EQ(Game::Character::CameraManager::Instance()->GetCurrentCameraMode()->Type(),
            Game::Character::Modes::Type::ThirdPerson);
}
