#include <gtest/gtest.h>

#include "engine/render/Renderer.h"
#include "game/camera/CameraInstance.h"
#include "game/camera/utils/DebugDraw.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;
namespace Kit = Game::Character::Utils;

TEST(DebugDraw, SpheresLiveForTheirFramesAndSlotsAreReused) {
  TestWorld tw;
  Kit::DebugDraw::Sphere({1, 2, 3}, 0.5f, Color::Red(), 2);
  Kit::DebugDraw& draw = Kit::DebugDraw::Instance();
  EXPECT_EQ(draw.Name(), "DebugDraw");
  EXPECT_EQ(draw.transform()->Parent()->Name(), Game::Character::CameraInstance::RootName);
  // A new sphere goes in the last empty slot, at the asked place and size.
  GameObject* sphere = draw.dbgObjects().back().obj.Get();
  ASSERT_NE(sphere, nullptr);
  EXPECT_EQ(sphere->transform()->Position(), Vector3(1, 2, 3));
  EXPECT_EQ(sphere->transform()->LocalScale(), Vector3(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(sphere->GetComponent<MeshRenderer>()->sharedMaterial()->color(), Color::Red());
  tw.Frames(2);
  EXPECT_TRUE(sphere->ActiveSelf());
  tw.Frames(1);
  EXPECT_FALSE(sphere->ActiveSelf());
  // The hidden sphere is taken again before any new one is made.
  Kit::DebugDraw::Sphere({0, 0, 0}, 2, Color::Blue(), 5);
  EXPECT_TRUE(sphere->ActiveSelf());
  EXPECT_EQ(sphere->transform()->LocalScale(), Vector3(2, 2, 2));
  EXPECT_FALSE(draw.dbgObjects()[Kit::DebugDraw::kSlots - 2].obj);
  // With every slot busy, the sphere with the fewest frames left gives way.
  for (int i = 0; i < Kit::DebugDraw::kSlots - 1; ++i) Kit::DebugDraw::Sphere({0, 0, 0}, 1, Color::Green(), 100 + i);
  Kit::DebugDraw::Sphere({9, 9, 9}, 1, Color::White(), 50);
  EXPECT_EQ(sphere->transform()->Position(), Vector3(9, 9, 9));
  // Switched off, the root hides.
  Kit::DebugDraw::Enabled = false;
  tw.Frames(1);
  EXPECT_FALSE(draw.debugRoot()->ActiveSelf());
  Kit::DebugDraw::Enabled = true;
  tw.Frames(1);
  EXPECT_TRUE(draw.debugRoot()->ActiveSelf());
}
