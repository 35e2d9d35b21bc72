/*
 * Checks effects that change with time: particle systems, lines, trails and debug lines, along
 * with light settings. Each test builds its own TestWorld and moves the clock by hand with
 * Frames() or Seconds(), so the expected counts follow from rate, lifetime and step. State is set
 * up first, then time advances, then the result is read. Many particle tests start from Quiet(),
 * which removes the continuous emission so that whatever appears was asked for.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "tests/engine/render/RenderTestUtil.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;
using RenderTest::ExpectNear;

namespace {

// A system that emits only when told to, with one-second particles.
ParticleSystem* Quiet(const char* name = "fx", Transform* parent = nullptr) {
  auto* ps = GameObject::Create(name, parent)->AddComponent<ParticleSystem>();
  ps->SetPlayOnAwake(false);
  // At rate 0, particles come only from Emit(), from bursts, or after a test sets a rate of its
  // own.
  ps->SetRateOverTime(0);
  ps->SetStartLifetime(1);
  return ps;
}

}  // namespace

TEST(Particles, EmittedParticlesLiveTheirLifetimeOnTheGameClock) {
  TestWorld tw;
  ParticleSystem* ps = Quiet();
  ps->Emit(5);
  EXPECT_EQ(ps->ParticleCount(), 5);
  // The two steps straddle the one-second lifetime: all five are alive at 0.9 s and gone at 1.1 s.
  tw.Seconds(0.9f);
  EXPECT_EQ(ps->ParticleCount(), 5);
  tw.Seconds(0.2f);
  EXPECT_EQ(ps->ParticleCount(), 0);

  // Time scale 0 freezes them; real-time systems go on.
  ParticleSystem* real = Quiet("real");
  real->SetUseUnscaledTime(true);
  ps->Emit(3);
  real->Emit(3);
  Time::SetTimeScale(0);
  tw.Seconds(5);
  EXPECT_EQ(ps->ParticleCount(), 3);
  EXPECT_FLOAT_EQ(ps->Particles()[0].age, 0);
  EXPECT_EQ(real->ParticleCount(), 0);
  Time::SetTimeScale(2);
  // At time scale 2 these 0.55 seconds count as 1.1 on the game clock, enough to outlive the
  // one-second particles that had stood still at age 0.
  tw.Seconds(0.55f);
  EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST(Particles, RateAndLoopingFollowTheCycle) {
  TestWorld tw;
  ParticleSystem* ps = Quiet();
  ps->SetRateOverTime(10);
  // A lifetime far beyond the test keeps particles from expiring, so the count equals the number
  // emitted.
  ps->SetStartLifetime(100);
  ps->SetDuration(1);
  ps->SetLoop(false);
  ps->Play();
  EXPECT_TRUE(ps->IsPlaying());
  EXPECT_TRUE(ps->IsEmitting());
  tw.Seconds(0.5f, 0.05f);
  EXPECT_EQ(ps->ParticleCount(), 5);
  EXPECT_NEAR(ps->PlaybackTime(), 0.5f, 1e-4f);
  tw.Seconds(2, 0.05f);
  EXPECT_EQ(ps->ParticleCount(), 10);  // one cycle's worth, then emission ends
  EXPECT_FALSE(ps->IsEmitting());
  EXPECT_TRUE(ps->IsPlaying());  // until the last particle is gone

  ps->Clear();
  // Clear() removes the particles, but the system notices that it is finished during the next
  // update, hence the extra frame.
  tw.Frames(1);
  EXPECT_FALSE(ps->IsPlaying());
  EXPECT_TRUE(ps->IsStopped());

  ps->SetLoop(true);
  ps->Play();
  tw.Seconds(2.5f, 0.05f);
  // 2.5 s at 10 per second, across the cycle ends at 1 and 2 s.
  EXPECT_EQ(ps->ParticleCount(), 25);

  // A big frame that spans several cycles emits for all of them.
  ps->Clear();
  // One step of 3 s covers three cycles of 10. Emission worked out for a single cycle per step
  // would give too few.
  ps->Simulate(3);
  EXPECT_EQ(ps->ParticleCount(), 30);
}

TEST(Particles, BurstsFireOncePerCycleAndEmissionOffSilencesThem) {
  TestWorld tw;
  ParticleSystem* ps = Quiet();
  ps->SetStartLifetime(100);
  ps->SetDuration(1);
  // Each entry is a time within the cycle and a count. By 0.1 s the first has fired (4), by 0.6 s
  // the second (6), and by 1.1 s the first again in the new cycle (10).
  ps->SetBursts({{0, 4}, {0.5f, 2}});
  ps->Play();
  tw.Frames(1, 0.1f);
  EXPECT_EQ(ps->ParticleCount(), 4);
  tw.Seconds(0.5f, 0.1f);
  EXPECT_EQ(ps->ParticleCount(), 6);
  tw.Seconds(0.5f, 0.1f);
  EXPECT_EQ(ps->ParticleCount(), 10);  // second cycle's burst at 0

  ps->SetEmissionEnabled(false);
  tw.Seconds(2, 0.1f);
  EXPECT_EQ(ps->ParticleCount(), 10);
  EXPECT_FALSE(ps->IsEmitting());
  ps->Emit(1);  // still works by hand
  EXPECT_EQ(ps->ParticleCount(), 11);
}

TEST(Particles, StopPauseAndClear) {
  TestWorld tw;
  ParticleSystem* ps = Quiet();
  ps->SetRateOverTime(10);
  ps->Play();
  tw.Seconds(0.5f, 0.05f);
  ASSERT_EQ(ps->ParticleCount(), 5);

  ps->Pause();
  EXPECT_TRUE(ps->IsPaused());
  EXPECT_FALSE(ps->IsPlaying());
  // The pause lasts three times the particle lifetime, so the unchanged count shows that ageing
  // stops as well as emission.
  tw.Seconds(3);
  EXPECT_EQ(ps->ParticleCount(), 5);
  ps->Play();  // resumes where it was
  EXPECT_NEAR(ps->PlaybackTime(), 0.5f, 1e-4f);

  ps->Stop();
  EXPECT_TRUE(ps->IsStopped());
  // Stopped and alive are separate: a stopped system stays alive until its last particle is gone.
  EXPECT_TRUE(ps->IsAlive());
  tw.Seconds(0.4f, 0.05f);
  EXPECT_EQ(ps->ParticleCount(), 5);  // no new ones, the old ones still age
  // Now 1.1 s have passed since Stop(), more than the lifetime of even the last particle emitted
  // before it.
  tw.Seconds(0.7f, 0.05f);
  EXPECT_EQ(ps->ParticleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());

  ps->Emit(3);
  ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST(Particles, ChildrenFollowAndLimitsHold) {
  TestWorld tw;
  ParticleSystem* parent = Quiet("parent");
  ParticleSystem* child = Quiet("child", parent->transform());
  parent->Play();
  EXPECT_TRUE(child->IsPlaying());
  // The first argument decides whether children are included. The default includes them, and the
  // plain Stop() below still reaches the child although the parent has already stopped.
  parent->Stop(false);
  EXPECT_TRUE(child->IsPlaying());
  parent->Stop();
  EXPECT_FALSE(child->IsPlaying());

  parent->SetMaxParticles(3);
  // The cap applies to manual emission too: 10 are asked for, 3 fit, and the rest are dropped.
  parent->Emit(10);
  EXPECT_EQ(parent->ParticleCount(), 3);

  // Particles leave along the system's forward axis at the start speed.
  child->SetStartSpeed(2);
  // A yaw of 90 degrees turns forward from +z to +x, so speed 2 over 0.5 s ends at x = 1.
  child->transform()->SetEulerAngles({0, 90, 0});
  child->Emit(1);
  child->Simulate(0.5f);
  ExpectNear(child->Particles()[0].position, {1, 0, 0});
}

TEST(Particles, PlayOnAwakeStartsWhenEnabledAndDisabledSystemsStandStill) {
  TestWorld tw;
  auto* go = GameObject::Create("smoke");
  auto* ps = go->AddComponent<ParticleSystem>();
  // No Play() call is needed: with default settings the system starts as soon as the component is
  // added to an active object.
  EXPECT_TRUE(ps->IsPlaying());
  tw.Seconds(1, 0.05f);
  EXPECT_EQ(ps->ParticleCount(), 10);
  go->SetActive(false);
  tw.Seconds(1, 0.05f);
  EXPECT_EQ(ps->ParticleCount(), 10);
  go->SetActive(true);  // starts over
  EXPECT_EQ(ps->ParticleCount(), 0);
  EXPECT_FLOAT_EQ(ps->PlaybackTime(), 0);
}

// Each run builds a world from scratch and returns the particle count with a hash of the world's
// state. Anything that differs between runs, such as a random sequence carried over from the
// first, would break the equality.
TEST(Particles, TheSameRunGivesTheSameState) {
  auto run = [] {
    TestWorld tw;
    auto* ps = GameObject::Create("fx")->AddComponent<ParticleSystem>();
    ps->SetRateOverTime(37);
    ps->SetStartLifetime(0.7f);
    tw.Seconds(3);
    return std::make_pair(ps->ParticleCount(), tw.world().StateHash());
  };
  EXPECT_EQ(run(), run());
}

TEST(LightTest, HoldsItsSettingsAndRegistersWhileEnabled) {
  TestWorld tw;
  auto* light = GameObject::Create("flash")->AddComponent<Light>();
  light->SetType(LightType::Spot);
  light->SetIntensity(-3);
  EXPECT_FLOAT_EQ(light->Intensity(), 0);
  light->SetIntensity(1.5f);
  light->SetColor(Color::Yellow());
  light->SetRange(25);
  light->SetSpotAngle(400);
  EXPECT_EQ(light->Type(), LightType::Spot);
  EXPECT_FLOAT_EQ(light->Intensity(), 1.5f);
  EXPECT_EQ(light->GetColor(), Color::Yellow());
  EXPECT_FLOAT_EQ(light->Range(), 25);
  EXPECT_FLOAT_EQ(light->SpotAngle(), 179);

  // This is a reference to the system's live list, so disabling the light empties it without
  // fetching it again.
  auto& lights = tw.world().GetSystem<RenderSystem>().Lights();
  EXPECT_EQ(lights.size(), 1u);
  light->SetEnabled(false);
  EXPECT_TRUE(lights.empty());
}

TEST(LineRendererTest, PositionsInWorldOrLocalSpace) {
  TestWorld tw;
  LogCapture log;
  auto* go = GameObject::Create("rope");
  auto* lr = go->AddComponent<LineRenderer>();
  lr->SetPositionCount(2);
  EXPECT_EQ(lr->PositionCount(), 2);
  lr->SetPosition(1, {0, 0, 5});
  // With two positions the valid indices are 0 and 1. Writes outside them log an error and change
  // nothing, and a read outside them gives zero.
  lr->SetPosition(2, {9, 9, 9});
  lr->SetPosition(-1, {9, 9, 9});
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  ExpectNear(lr->GetPosition(1), {0, 0, 5});
  ExpectNear(lr->GetPosition(7), {0, 0, 0});

  go->transform()->SetPosition({10, 0, 0});
  go->transform()->SetEulerAngles({0, 90, 0});
  // In world space, the default, points are used as stored and the object's transform has no
  // effect on them.
  ExpectNear(lr->WorldPosition(1), {0, 0, 5});
  lr->SetUseWorldSpace(false);
  ExpectNear(lr->WorldPosition(1), {15, 0, 0});         // 5 along the object's forward (+x)
  ExpectNear(lr->bounds().Max(), {15.5f, 0.5f, 0.5f});  // padded by half the width of 1

  lr->SetPositions({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}});
  EXPECT_EQ(lr->PositionCount(), 3);
  lr->SetPositionCount(-4);
  EXPECT_EQ(lr->PositionCount(), 0);

  lr->SetStartWidth(0.05f);
  lr->SetEndWidth(0.02f);
  lr->SetWidthMultiplier(2);
  // Halfway between 0.05 and 0.02 is 0.035, and the multiplier of 2 makes it 0.07. Colours are
  // blended the same way, alpha included.
  EXPECT_FLOAT_EQ(lr->WidthAt(0.5f), 0.07f);
  lr->SetStartColor({1, 0.8f, 0, 1});
  lr->SetEndColor({1, 0.4f, 0, 0});
  EXPECT_EQ(lr->ColorAt(0.5f), Color(1, 0.6f, 0, 0.5f));
}

TEST(TrailRendererTest, RecordsMovementAndForgetsOldPoints) {
  TestWorld tw;
  auto* go = GameObject::Create("trail");
  auto* trail = go->AddComponent<TrailRenderer>();
  trail->SetLifetime(0.45f);
  trail->SetMinVertexDistance(0.5f);
  for (int i = 0; i < 10; ++i) {
    go->transform()->SetPosition({static_cast<float>(i) * 0.25f, 0, 0});
    tw.Frames(1, 0.1f);
  }
  // Every other frame moved far enough (0, 0.5 ... 2); only the points younger than 0.45 s remain.
  EXPECT_EQ(trail->PositionCount(), 2);
  // The clock stands at the end of the tenth frame: the point at 2 is about 0.1 s old, the one at
  // 1.5 about 0.3 s, and the one at 1 about 0.5 s, past the lifetime. The last position, 2.25, is
  // too close to 2 to be recorded.
  ExpectNear(trail->GetPosition(0), {1.5f, 0, 0});
  ExpectNear(trail->GetPosition(trail->PositionCount() - 1), {2, 0, 0});

  trail->SetEmitting(false);
  go->transform()->SetPosition({5, 0, 0});
  // The jump to x = 5 is not recorded while emitting is off, yet old points keep ageing until none
  // are left.
  tw.Seconds(1, 0.1f);
  EXPECT_EQ(trail->PositionCount(), 0);
  trail->SetEmitting(true);
  tw.Frames(1, 0.1f);
  // An empty trail takes its first point without any movement.
  EXPECT_EQ(trail->PositionCount(), 1);
  trail->Clear();
  EXPECT_EQ(trail->PositionCount(), 0);
}

TEST(DebugLines, KeptOnlyWhileSwitchedOnAndUntilDrawnPastTheirDuration) {
  TestWorld tw;
  RenderSystem* render = RenderSystem::Current();
  ASSERT_NE(render, nullptr);
  Debug::DrawLine({0, 0, 0}, {1, 0, 0});
  EXPECT_TRUE(render->DebugLines().empty());  // off by default: nothing is kept

  render->Settings().debugLines = true;
  Debug::DrawLine({0, 0, 0}, {1, 0, 0}, Color::Blue());
  Debug::DrawLine({0, 0, 0}, {0, 1, 0}, Color::Red(), 0.5f, false);
  ASSERT_EQ(render->DebugLines().size(), 2u);
  EXPECT_EQ(render->DebugLines()[0].color, Color::Blue());
  EXPECT_FALSE(render->DebugLines()[1].depthTest);
  // A line without a duration lasts one frame; the other its half second of game time.
  tw.Frames(1, 0.1f);
  ASSERT_EQ(render->DebugLines().size(), 1u);
  EXPECT_EQ(render->DebugLines()[0].color, Color::Red());
  // The red line has been kept for 0.4 s after this step and for 0.6 s after the next, which
  // passes its 0.5 s duration.
  tw.Seconds(0.3f, 0.1f);
  EXPECT_EQ(render->DebugLines().size(), 1u);
  tw.Seconds(0.2f, 0.1f);
  EXPECT_TRUE(render->DebugLines().empty());
}
