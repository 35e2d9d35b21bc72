/*
 * Checks the shape of the rope's curve and the stages a rope goes through as time passes. The
 * points maker is tested alone: CreateCurve lays out a coil along z, and straighteningPoints
 * narrows the coil already made. The rope tests then shoot at a point, along a missed direction or
 * at a moving transform, and read the stage, the line's points and the progress kept in the
 * material. A shot goes from increasing to straightening; after that a hit rests in decreasing,
 * while a miss is disabled.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "game/characters/rope/Rope.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using RopeNamespace::Rope;
using RopeNamespace::RopePointsMaker;
using RopeNamespace::State;

namespace {

// The first number is a tenth of a full turn in radians, so ten points make one turn. The 20 is
// the length in metres over which a longer rope still coils.
RopePointsMaker RopeMaker() { return RopePointsMaker(0.6283185f, 0.1f, 20, 0.1f); }

// Distance from the z axis, along which the rope runs.
float Radius(Vector3 p) { return std::sqrt(p.x * p.x + p.y * p.y); }

TEST(RopePointsMakerTest, ATenMetreCoil) {
  RopePointsMaker maker = RopeMaker();
  const auto points = maker.CreateCurve(10);
  // The origin, 100 steps of 0.1 m and the end point make 102. The coil narrows to nothing by step
  // 100, so it meets the end without a kink.
  ASSERT_EQ(points.size(), 102u);
  EXPECT_EQ(points.front(), Vector3::Zero());
  EXPECT_NEAR(Radius(points[1]), 0.0495f, 1e-4f);
  EXPECT_NEAR(points[1].z, 0.1f, 1e-5f);
  // One full turn a metre: ten steps bring the angle back round.
  EXPECT_NEAR(std::atan2(points[11].y, points[11].x), std::atan2(points[1].y, points[1].x), 1e-3f);
  EXPECT_NEAR(Radius(points[100]), 0, 1e-4f);
  EXPECT_EQ(points.back(), (Vector3{0, 0, 10}));
}

TEST(RopePointsMakerTest, AThirtyMetreShotCoilsOverTwentyAndEndsAtThirty) {
  RopePointsMaker maker = RopeMaker();
  const auto points = maker.CreateCurve(30);
  // The coil takes 200 steps to reach z = 20 and a single straight stretch covers the rest: 1 +
  // 200 + 1 = 202 points.
  ASSERT_EQ(points.size(), 202u);
  EXPECT_NEAR(points[200].z, 20, 1e-3f);
  EXPECT_EQ(points.back(), (Vector3{0, 0, 30}));
}

TEST(RopePointsMakerTest, StraighteningScalesEveryRadius) {
  RopePointsMaker maker = RopeMaker();
  const auto coil = maker.CreateCurve(10);
  // The argument is the share of the radius to take away: 0.5 halves it and 1 leaves a straight
  // line. Each point keeps its z.
  const auto half = maker.straighteningPoints(0.5f);
  ASSERT_EQ(half.size(), coil.size());
  EXPECT_NEAR(Radius(half[1]), Radius(coil[1]) * 0.5f, 1e-5f);
  EXPECT_NEAR(half[1].z, coil[1].z, 1e-6f);
  for (Vector3 p : maker.straighteningPoints(1)) EXPECT_NEAR(Radius(p), 0, 1e-6f);
}

TEST(CPointTest, RadiusNeverNegative) {
  RopeNamespace::CPoint p;
  p.SetR(-1);
  EXPECT_EQ(p.r, 0);
  p.SetR(0.5f);
  // Takes away a share, not an amount: 0.5 x (1 - 0.25) = 0.375, where plain subtraction would
  // give 0.25.
  EXPECT_EQ(p.decreaseR(0.25f).r, 0.375f);
}

class RopeTest : public ::testing::Test {
 protected:
  RopeTest() {
    hand = GameObject::Create("Hand")->transform();
    GameObject* go = GameObject::Create("Rope");
    line = go->AddComponent<LineRenderer>();
    // The points are relative to the rope's own transform, which is why later checks tell
    // GetPosition from WorldPosition.
    line->SetUseWorldSpace(false);
    material = Rope::CreateMaterial();
    line->SetSharedMaterial(material);
    rope = go->AddComponent<Rope>();
    rope->HookPlaceholder = hand;
    tw.Frames(1);
  }
  // Works because the rope writes to the very material the test holds, not to a copy.
  float Progress() const { return material->GetFloat(Rope::ProgressProperty); }

  Engine::Testing::TestWorld tw;
  Transform* hand;
  LineRenderer* line;
  std::shared_ptr<Material> material;
  Rope* rope;
};

TEST_F(RopeTest, StartsOffAndSharesTheLinesMaterial) {
  EXPECT_EQ(rope->state, State::disabled);
  EXPECT_FALSE(rope->RopeEnabled());
  EXPECT_EQ(rope->mat, material);
}

TEST_F(RopeTest, AShotWithinAMetreChangesNeitherStageNorRenderer) {
  hand->SetPosition({1, 0, 0});
  // Hand and target are exactly 1 m apart, which still counts as too short. The rope is moved to
  // the hand, but no points are laid out.
  rope->ShootTarget({1, 0, 1}, 0.2f, 0.2f, false);
  EXPECT_EQ(rope->state, State::disabled);
  EXPECT_FALSE(rope->RopeEnabled());
  EXPECT_EQ(rope->transform()->Position(), (Vector3{1, 0, 0}));
  EXPECT_EQ(line->PositionCount(), 0);
}

TEST_F(RopeTest, AHitExpandsStraightensAndStaysOnTheTarget) {
  // The two times are for expanding and for straightening. After 0.1 s the first stage is about
  // half done, after 0.25 s the second is running, and after 0.45 s both are over and the coil is
  // replaced by a line of two points.
  rope->ShootTarget({0, 0, 10}, 0.2f, 0.2f, false);
  EXPECT_EQ(rope->state, State::increasing);
  EXPECT_TRUE(rope->RopeEnabled());
  EXPECT_EQ(line->PositionCount(), 102);
  tw.Seconds(0.1f);
  EXPECT_EQ(rope->state, State::increasing);
  EXPECT_GT(Progress(), 0.3f);
  EXPECT_LT(Progress(), 0.8f);
  tw.Seconds(0.15f);
  EXPECT_EQ(rope->state, State::straightening);
  EXPECT_EQ(Progress(), 1);
  tw.Seconds(0.2f);
  EXPECT_EQ(rope->state, State::decreasing);
  ASSERT_EQ(line->PositionCount(), 2);
  EXPECT_EQ(line->GetPosition(0), Vector3::Zero());
  // The hand moves; the rope stays straight from it to the target.
  hand->SetPosition({0, 0, 4});
  tw.Frames(1);
  // In local space the end is what remains from hand to target, 10 - 4 = 6, while its world
  // position stays at 10.
  EXPECT_NEAR(line->GetPosition(1).z, 6, 1e-3f);
  EXPECT_NEAR(line->WorldPosition(1).z, 10, 1e-3f);
}

TEST_F(RopeTest, AMissIsGoneOnceStraightened) {
  rope->ShootFail({1, 0, 0}, 30, 0.2f, 0.2f, false);
  EXPECT_TRUE(rope->failShoot);
  EXPECT_EQ(line->PositionCount(), 202);
  // Still inside the 0.2 + 0.2 s of the two stages. At 0.48 s both are over, and with no target to
  // hold on to the rope is switched off.
  tw.Seconds(0.38f);
  EXPECT_TRUE(rope->RopeEnabled());
  tw.Seconds(0.1f);
  EXPECT_EQ(rope->state, State::disabled);
  EXPECT_FALSE(rope->RopeEnabled());
}

TEST_F(RopeTest, DecreaseShrinksAwayInATenthOfASecond) {
  rope->ShootTarget({0, 0, 10}, 0.2f, 0.2f, false);
  tw.Seconds(0.5f);
  ASSERT_EQ(rope->state, State::decreasing);
  rope->Decrease();
  // Half of the tenth of a second has passed, so progress is near the middle; at 0.12 s the rope
  // is gone.
  tw.Seconds(0.05f);
  EXPECT_EQ(rope->state, State::dragDecreasing);
  EXPECT_GT(Progress(), 0.2f);
  EXPECT_LT(Progress(), 0.8f);
  tw.Seconds(0.07f);
  EXPECT_EQ(rope->state, State::disabled);
  EXPECT_FALSE(rope->RopeEnabled());
}

TEST_F(RopeTest, AMovingTargetIsFollowed) {
  Transform* crate = GameObject::Create("Crate")->transform();
  crate->SetPosition({0, 0, 5});
  rope->ShootMovingTarget(crate, {0, 1, 0}, 0.2f, 0.2f, false);
  // The offset is added to the crate's position: {0, 0, 5} gives {0, 1, 5}, and after the move to
  // z = 8 the end follows to {0, 1, 8}.
  EXPECT_EQ(rope->target(), (Vector3{0, 1, 5}));
  tw.Seconds(0.5f);
  crate->SetPosition({0, 0, 8});
  tw.Frames(1);
  EXPECT_NEAR(line->WorldPosition(1).z, 8, 1e-3f);
  EXPECT_NEAR(line->WorldPosition(1).y, 1, 1e-3f);
  rope->Disable();
  EXPECT_FALSE(rope->RopeEnabled());
  EXPECT_EQ(rope->state, State::disabled);
}

}  // namespace
