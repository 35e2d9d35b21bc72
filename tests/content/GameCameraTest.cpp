#include <gtest/gtest.h>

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
  hero->transform()->SetPosition({20, 0, 5});
  tw.Seconds(3);
  Vector3 after = cam->transform()->Position();
  EXPECT_GT(Vector3::Distance(before, after), 10);

  Vector3 s = cam->WorldToScreenPoint(hero->transform()->Position());
  EXPECT_GT(s.z, 0);
  EXPECT_TRUE(Rect(0, 0, 1280, 720).Contains({s.x, s.y})) << s;
  EXPECT_TRUE(tw.log().Contains(LogLevel::Debug, "Main Camera at"));
  EXPECT_TRUE(tw.log().Contains(LogLevel::Debug, "sees Hero at screen"));
}
