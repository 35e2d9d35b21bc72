#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/movement/AnimationController.h"
#include "game/characters/sensors/DontGoThroughThings.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;
using Game::Character::DontGoThroughThings;

namespace {

constexpr float kDt = 0.02f;

// Counts the trigger entries it is told of.
class TriggerCounter : public Component {
 public:
  int entered = 0;
  void OnTriggerEnter(Collider&) override { ++entered; }
};

class DontGoThroughThingsTest : public ::testing::Test {
 protected:
  DontGoThroughThingsTest() {
    Time::SetFixedDeltaTime(kDt);
    // A thin roof, its top at 0.
    roof_ = GameObject::Create("Roof");
    roof_->transform()->SetPosition({0, -0.05f, 0});
    roof_->AddComponent<BoxCollider>()->SetSize({20, 0.1f, 20});
    auto* go = GameObject::Create("Player");
    body_ = go->AddComponent<Rigidbody>();
    body_->SetIsKinematic(true);
    // Without gravity the step after the stop moves the body by exactly the kept speed.
    body_->SetUseGravity(false);
    // The body's middle is the sweep's point, a metre above its origin.
    auto* ball = go->AddComponent<SphereCollider>();
    ball->SetRadius(0.3f);
    ball->SetCenter({0, 1, 0});
    controller_ = go->AddComponent<AnimationController>();
    guard_ = go->AddComponent<DontGoThroughThings>();
    tw_.Frames(1, kDt);
  }

  // Falls at 60 m/s from just above the roof for two steps.
  void FallThrough(bool airborne) {
    body_->SetIsKinematic(false);
    body_->SetPosition({0, -0.3f, 0});
    guard_->SetPrevPostion({0, 0.7f, 0});
    body_->SetVelocity({0, -60, 0});
    for (int i = 0; i < 2; ++i) {
      controller_->AnimOnGround = !airborne;
      tw_.Frames(1, kDt);
    }
  }

  TestWorld tw_;
  GameObject* roof_ = nullptr;
  Rigidbody* body_ = nullptr;
  AnimationController* controller_ = nullptr;
  DontGoThroughThings* guard_ = nullptr;
};

TEST_F(DontGoThroughThingsTest, AFastFallIsStoppedShortOfAThinRoof) {
  EXPECT_FLOAT_EQ(guard_->minimumExtent, 0.3f);
  EXPECT_FLOAT_EQ(guard_->partialExtent, 0.27f);
  FallThrough(true);
  // Put 0.27 above the roof's top, then one step on at the 5 m/s it kept.
  EXPECT_NEAR(body_->Position().y, 0.27f - 5 * kDt, 1e-3f);
  EXPECT_NEAR(body_->Velocity().y, -5, 1e-3f);
}

TEST_F(DontGoThroughThingsTest, OnTheGroundNoSweepRuns) {
  FallThrough(false);
  EXPECT_LT(body_->Position().y, -0.5f);
}

TEST_F(DontGoThroughThingsTest, ASkippedTriggerIsToldItWasEntered) {
  roof_->GetComponent<BoxCollider>()->SetIsTrigger(true);
  auto* counter = roof_->AddComponent<TriggerCounter>();
  FallThrough(true);
  EXPECT_GE(counter->entered, 1);
  // A trigger does not stop the body.
  EXPECT_LT(body_->Position().y, -0.5f);
}

TEST_F(DontGoThroughThingsTest, ATeleportRestartsTheSweepFromTheObject) {
  body_->transform()->SetPosition({4, 2, 4});
  guard_->SetPrevPostion();
  EXPECT_EQ(guard_->previousPosition, (Vector3{4, 2, 4}));
}

}  // namespace
