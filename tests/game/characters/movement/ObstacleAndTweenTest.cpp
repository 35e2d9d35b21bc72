/*
 * Builds small box scenes to check how a wall ahead is classed for vaulting, then drives the
 * tweener by hand to check when moves end and call back. The obstacle tests probe from the origin
 * along +z, so each result follows from the box sizes and positions. Most tween tests call Step
 * with a chosen time instead of letting the world run, which makes the count of steps exact. A
 * TestWorld has to exist before any object is created.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/characters/movement/ObstacleHelper.h"
#include "game/characters/movement/Tweener.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Game::Character::CharacterController::ObstacleHelper;
using Game::Character::CharacterController::ObstacleType;
using Game::Character::CharacterController::Tweener;

namespace {

GameObject* Box(const char* name, Vector3 centre, Vector3 size, Quaternion rot = Quaternion::Identity()) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetPosition(centre);
  go->transform()->SetRotation(rot);
  go->AddComponent<BoxCollider>()->SetSize(size);
  return go;
}

struct ObstacleCase {
  const char* what;
  float wallTop;    // height of the wall's top above the feet
  // At 14 degrees the normal's upward part is sin 14 = 0.24, past the 0.2 limit; 11 degrees would
  // give 0.19 and stay under it.
  float faceTilt;   // degrees the face leans back (its normal tilts up)
  bool nearerFlat;  // a ramp (a face tilted 45 degrees up) before the wall
  ObstacleType expected;
};

class ObstacleTest : public ::testing::TestWithParam<ObstacleCase> {};

TEST_P(ObstacleTest, ClassesTheWallAhead) {
  const ObstacleCase& c = GetParam();
  Engine::Testing::TestWorld tw;
  // The wall's face is 2.5 m ahead of the feet at the origin, facing -z.
  const Quaternion tilt = Quaternion::Euler(c.faceTilt, 0, 0);
  // Rotating the half-height offset pivots the wall about the middle of its base at z = 3, so a
  // tilted wall still stands on the ground. Untilted, its depth of 1 puts the face at 2.5.
  Box("Wall", tilt * Vector3{0, c.wallTop * 0.5f, 0} + Vector3{0, 0, 3}, {4, c.wallTop, 1}, tilt);
  // The ramp crosses the forward probe's 0.5 m height at about z = 1.13, well before the wall. Its
  // normal has an upward part of 0.71, so the search has to go on to the wall behind.
  if (c.nearerFlat) Box("Ramp", {0, 0.5f, 1.2f}, {4, 0.1f, 1}, Quaternion::Euler(-45, 0, 0));
  tw.Frames(1);
  Physics::SyncTransforms();
  const auto found = ObstacleHelper::FindObstacle(Vector3::Zero(), Vector3::Forward(), 3, 3, LayerMask::Everything());
  EXPECT_EQ(found.Type, c.expected) << c.what;
  // These values hold only for upright walls. A case with a small tilt that is still found would
  // shift the distance, the top and the normal, and would need its own expected numbers.
  if (c.expected != ObstacleType::None) {
    EXPECT_NEAR(found.Distance, 2.5f, 1e-3f) << c.what;
    EXPECT_NEAR(found.WallPoint.y, c.wallTop, 1e-3f) << c.what;
    // The downward probe starts maxHeight above the forward probe's hit, which is 0.5 m up.
    EXPECT_NEAR(found.Height, 3.5f - c.wallTop, 1e-3f) << c.what;
    EXPECT_NEAR(found.WallNormal.z, -1, 1e-3f) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ObstacleTest,
    ::testing::Values(ObstacleCase{"a 1.2 m top with headroom is medium", 1.2f, 0, false, ObstacleType::ObstacleMedium},
                      ObstacleCase{"a 0.8 m top is low", 0.8f, 0, false, ObstacleType::ObstacleLow},
                      ObstacleCase{"a 2 m top is high", 2.0f, 0, false, ObstacleType::ObstacleHigh},
                      ObstacleCase{"a face leaning up past 0.2 is passed over", 1.2f, 14, false, ObstacleType::None},
                      ObstacleCase{"a nearer flat face is passed over", 1.2f, 0, true, ObstacleType::ObstacleMedium}));

TEST(ObstacleTypeTest, ACeilingWithinTwoMetresAboveTheTopLeavesNoRoom) {
  Engine::Testing::TestWorld tw;
  // The underside is at 3.1 m, 1.9 m above the top at 1.2 m. The later move raises it to 3.3 m,
  // which leaves 2.1 m.
  GameObject* ceiling = Box("Ceiling", {0, 1.2f + 1.9f + 0.1f, 3}, {4, 0.2f, 4});
  tw.Frames(1);
  Physics::SyncTransforms();
  EXPECT_EQ(ObstacleHelper::GetType(Vector3::Zero(), {0, 1.2f, 3}), ObstacleType::None);
  ceiling->transform()->SetPosition({0, 1.2f + 2.1f + 0.1f, 3});
  Physics::SyncTransforms();
  EXPECT_EQ(ObstacleHelper::GetType(Vector3::Zero(), {0, 1.2f, 3}), ObstacleType::ObstacleMedium);
}

TEST(ObstacleTypeTest, ATopThreeMetresUpIsNone) {
  Engine::Testing::TestWorld tw;
  // The world is empty here, so headroom cannot be the cause: the 3 m limit itself is excluded,
  // and 2.99 m still counts as high.
  EXPECT_EQ(ObstacleHelper::GetType(Vector3::Zero(), {0, 3, 0}), ObstacleType::None);
  EXPECT_EQ(ObstacleHelper::GetType(Vector3::Zero(), {0, 2.99f, 0}), ObstacleType::ObstacleHigh);
  EXPECT_EQ(ObstacleHelper::FindObstacle(Vector3::Zero(), Vector3::Forward(), 3, 3, LayerMask::Everything()).Type,
            ObstacleType::None);
}

class TweenerTest : public ::testing::Test {
 protected:
  TweenerTest() {
    tweener = Tweener::Instance();
    mover = GameObject::Create("Mover")->transform();
  }
  // Declared first, so the world is built before the constructor body creates objects in it and is
  // destroyed after the other members.
  Engine::Testing::TestWorld tw;
  Tweener* tweener;
  Transform* mover;
};

TEST_F(TweenerTest, LivesUnderTheCameraRoot) {
  EXPECT_EQ(tweener->gameObject()->Name(), "Tweener");
  ASSERT_NE(tweener->transform()->Parent(), nullptr);
  EXPECT_EQ(tweener->transform()->Parent()->gameObject()->Name(), "GameCamera");
  EXPECT_EQ(Tweener::Instance(), tweener);
}

TEST_F(TweenerTest, EndsExactlyAtItsValueAndCallsBackOnceAfterIt) {
  int calls = 0;
  Vector3 seenAtCallback;
  tweener->MoveTo(mover, {1, 2, 3}, 0.1f, [&] {
    ++calls;
    // Reading the position inside the callback shows that the final value is written before the
    // callback runs.
    seenAtCallback = mover->Position();
  });
  // Four steps cover 0.08 of 0.1 seconds, so a linear move stands at 0.8 of the way. Two more
  // steps follow: one to reach the end, one to show that the callback does not repeat.
  for (int i = 0; i < 4; ++i) tweener->Step(0.02f);
  EXPECT_EQ(calls, 0);
  EXPECT_NEAR(mover->Position().x, 0.8f, 1e-4f);
  tweener->Step(0.02f);
  tweener->Step(0.02f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seenAtCallback, (Vector3{1, 2, 3}));
  EXPECT_EQ(mover->Position(), (Vector3{1, 2, 3}));
  EXPECT_EQ(tweener->RunningCount(), 0u);
}

TEST_F(TweenerTest, RotationEndsAtItsValue) {
  const Quaternion end = Quaternion::Euler(0, 90, 0);
  bool done = false;
  tweener->RotateTo(mover, end, 0.3f, [&] { done = true; });
  // The bound allows 0.4 seconds for a 0.3 second turn, so a tween that never ends fails the test
  // instead of hanging it.
  for (int i = 0; i < 20 && !done; ++i) tweener->Step(0.02f);
  EXPECT_TRUE(done);
  EXPECT_NEAR(Quaternion::Angle(mover->Rotation(), end), 0, 1e-2f);
}

TEST_F(TweenerTest, TimeZeroEndsAtTheNextStep) {
  int calls = 0;
  tweener->MoveTo(mover, {5, 0, 0}, 0, [&] { ++calls; });
  EXPECT_EQ(calls, 0);
  tweener->Step(0.02f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(mover->Position(), (Vector3{5, 0, 0}));
}

TEST_F(TweenerTest, ATweenStartedByACallbackRunsFromTheNextStep) {
  int second = 0;
  // The inner tween also has time zero, so if the running step picked it up, the mover would
  // already be at 2 after the first step.
  tweener->MoveTo(mover, {1, 0, 0}, 0, [&] { tweener->MoveTo(mover, {2, 0, 0}, 0, [&] { ++second; }); });
  tweener->Step(0.02f);
  EXPECT_EQ(mover->Position(), (Vector3{1, 0, 0}));
  EXPECT_EQ(second, 0);
  EXPECT_EQ(tweener->RunningCount(), 1u);
  tweener->Step(0.02f);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(mover->Position(), (Vector3{2, 0, 0}));
}

TEST_F(TweenerTest, ATweenWhoseTransformIsGoneIsDropped) {
  int calls = 0;
  tweener->MoveTo(mover, {1, 0, 0}, 0.1f, [&] { ++calls; });
  Destroy(mover->gameObject());
  tw.Frames(1);
  // This step is longer than the whole tween, so one that was still kept would finish here and
  // call back.
  tweener->Step(0.2f);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(tweener->RunningCount(), 0u);
}

TEST_F(TweenerTest, RunsInTheFixedStep) {
  // Nothing calls Step here, so only the world's own stepping can move it. An empty callback is
  // accepted, and 0.2 seconds leaves room for the move to end.
  tweener->MoveTo(mover, {1, 0, 0}, 0.1f, nullptr);
  tw.Seconds(0.2f);
  EXPECT_EQ(mover->Position(), (Vector3{1, 0, 0}));
}

}  // namespace
