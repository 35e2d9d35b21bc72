/*
 * Drives a test world through frames of chosen length and checks when component callbacks,
 * routines and delayed calls run. One helper component counts its updates; the other starts
 * routines that append a word to a log once their wait is over, so the log shows both what resumed
 * and in which order. Time scale and step length are set through static Time calls, which decide
 * how much game time a frame brings. Refused requests are looked up in the world's captured log.
 */
#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;

namespace {

struct Steps : Component {
  int fixed = 0, frames = 0;
  void FixedUpdate() override { ++fixed; }
  void Update() override { ++frames; }
};

struct Waiter : Component {
  std::vector<std::string> log;
  Routine Scaled(float s) {
    co_await WaitForSeconds(s);
    log.push_back("scaled");
  }
  Routine Real(float s) {
    co_await WaitForSecondsRealtime(s);
    log.push_back("real");
  }
  Routine Frames(int n) {
    for (int i = 0; i < n; ++i) co_await NextFrame();
    log.push_back("frames");
  }
  Routine Fixed() {
    co_await WaitForFixedUpdate();
    // The word depends on where the routine is resumed, so a wake-up outside the physics step
    // would show in the log.
    log.push_back(Time::InFixedStep() ? "fixed-in-step" : "fixed-outside");
  }
  Routine EndOfFrame() {
    co_await WaitForEndOfFrame();
    log.push_back("end");
  }
  // The flag is read through the pointer at each check, so it must outlive the wait.
  Routine Until(bool* flag) {
    co_await WaitUntil([flag] { return *flag; });
    log.push_back("until");
  }
  Routine Forever() {
    for (;;) {
      co_await NextFrame();
      log.push_back("tick");
    }
  }
  Routine Outer() {
    // The inner routine has to finish first, which puts "frames" before "outer" in the log.
    co_await StartRoutine(Frames(2));
    log.push_back("outer");
  }
};

}  // namespace

TEST(Time, FixedStepsFollowGameTimeAndStopAtScaleZero) {
  TestWorld tw;
  auto* s = GameObject::Create("s")->AddComponent<Steps>();
  tw.Seconds(1.0f, 0.01f);  // 100 frames of 0.01 s
  EXPECT_EQ(s->frames, 100);
  // 50 steps in 1 s of game time means a default step of 0.02 s.
  EXPECT_EQ(s->fixed, 50);
  EXPECT_NEAR(Time::GameTime(), 1.0f, 1e-4);
  Time::SetTimeScale(0);
  tw.Seconds(1.0f, 0.01f);
  EXPECT_EQ(s->fixed, 50);
  EXPECT_EQ(s->frames, 200);  // frames go on
  EXPECT_NEAR(Time::GameTime(), 1.0f, 1e-4);
  EXPECT_NEAR(Time::UnscaledTime(), 2.0f, 1e-4);
  EXPECT_NEAR(Time::RealtimeSinceStartup(), 2.0f, 1e-4);
  EXPECT_EQ(Time::DeltaTime(), 0.0f);
  Time::SetTimeScale(2);
  tw.Seconds(0.5f, 0.01f);
  // 0.5 s at scale 2 is 1 s of game time, so 50 more steps join the first 50.
  EXPECT_EQ(s->fixed, 100);
  // A negative scale is refused with an error and the earlier 2 stays in force.
  Time::SetTimeScale(-1);
  EXPECT_EQ(Time::TimeScale(), 2.0f);
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "Time scale"));
}

TEST(Time, AHitchIsClampedAndTheFixedStepIsSettable) {
  TestWorld tw;
  auto* s = GameObject::Create("s")->AddComponent<Steps>();
  tw.Frames(1, 5.0f);  // a 5 s hitch counts as the maximum frame length
  EXPECT_NEAR(Time::DeltaTime(), 1.0f / 3.0f, 1e-5);
  // 1/3 s holds 16 whole steps of 0.02 s (0.32 s); the rest is too short for a 17th.
  EXPECT_EQ(s->fixed, 16);
  // Only the frame length is clamped; real time still counts the full 5 s.
  EXPECT_NEAR(Time::RealtimeSinceStartup(), 5.0f, 1e-4);
  Time::SetFixedDeltaTime(0.1f);
  tw.Frames(1, 0.3f);
  // 0.3 s at 0.1 s a step adds 3 to the 16.
  EXPECT_EQ(s->fixed, 19);
  Time::SetFixedDeltaTime(0);
  EXPECT_EQ(Time::FixedDeltaTime(), 0.1f);
}

TEST(Routines, ScaledWaitsStandStillWhilePausedAndRealOnesGoOn) {
  TestWorld tw;
  auto* w = GameObject::Create("w")->AddComponent<Waiter>();
  w->StartRoutine(w->Scaled(1));
  w->StartRoutine(w->Real(1));
  // The pause begins before any time has passed, so the scaled wait still has its whole second to
  // go.
  Time::SetTimeScale(0);
  tw.Seconds(2);
  EXPECT_EQ(w->log, std::vector<std::string>{"real"});
  Time::SetTimeScale(1);
  tw.Seconds(0.9f);
  EXPECT_EQ(w->log.size(), 1u);
  // 0.9 s was short of the wait; 1.1 s in total is past it.
  tw.Seconds(0.2f);
  EXPECT_EQ(w->log, (std::vector<std::string>{"real", "scaled"}));
}

TEST(Routines, EachWaitKindResumesWhereItShould) {
  TestWorld tw;
  auto* w = GameObject::Create("w")->AddComponent<Waiter>();
  bool flag = false;
  w->StartRoutine(w->Frames(3));
  w->StartRoutine(w->Fixed());
  w->StartRoutine(w->EndOfFrame());
  w->StartRoutine(w->Until(&flag));
  // One frame of 0.02 s holds one fixed step, so both waits end in it, the fixed one first.
  tw.Frames(1, 0.02f);
  EXPECT_EQ(w->log, (std::vector<std::string>{"fixed-in-step", "end"}));
  tw.Frames(2, 0.02f);
  EXPECT_EQ(w->log.back(), "frames");
  flag = true;
  tw.Frames(1);
  EXPECT_EQ(w->log.back(), "until");
  w->log.clear();
  w->StartRoutine(w->Outer());
  tw.Frames(3);
  EXPECT_EQ(w->log, (std::vector<std::string>{"frames", "outer"}));
}

TEST(Routines, StopOneStopAllAndDeactivationStopsThem) {
  TestWorld tw;
  auto* go = GameObject::Create("w");
  auto* w = go->AddComponent<Waiter>();
  RoutineHandle h = w->StartRoutine(w->Forever());
  tw.Frames(2);
  EXPECT_EQ(w->log.size(), 2u);
  w->StopRoutine(h);
  tw.Frames(2);
  EXPECT_EQ(w->log.size(), 2u);
  EXPECT_FALSE(tw.world().IsRoutineRunning(h));

  w->StartRoutine(w->Forever());
  w->StartRoutine(w->Forever());
  tw.Frames(1);
  w->StopAllRoutines();
  tw.Frames(1);
  // Two routines ticked once each, 2 + 2 = 4, and the frame after the stop added nothing.
  EXPECT_EQ(w->log.size(), 4u);

  w->StartRoutine(w->Forever());
  go->SetActive(false);
  // Switching the object back on does not revive routines that deactivation ended.
  go->SetActive(true);
  tw.Frames(2);
  EXPECT_EQ(w->log.size(), 4u);
  EXPECT_EQ(tw.world().RunningRoutineCount(), 0u);
}

TEST(Routines, OnAnInactiveObjectRefusedWithALogLine) {
  TestWorld tw;
  auto* go = GameObject::Create("sleepy");
  auto* w = go->AddComponent<Waiter>();
  go->SetActive(false);
  RoutineHandle h = w->StartRoutine(w->Forever());
  EXPECT_FALSE(h.Valid());
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "'sleepy' is inactive"));
}

TEST(Routines, DestroyingTheOwnerEndsThem) {
  TestWorld tw;
  auto* go = GameObject::Create("w");
  auto* w = go->AddComponent<Waiter>();
  w->StartRoutine(w->Forever());
  Destroy(go);
  tw.Frames(3);
  EXPECT_EQ(tw.world().RunningRoutineCount(), 0u);
}

TEST(DelayedCalls, InvokeRepeatCancelAndIsInvoking) {
  TestWorld tw;
  auto* c = GameObject::Create("c")->AddComponent<Steps>();
  int once = 0, repeated = 0, cancelled = 0;
  c->Invoke("Once", 0.5f, [&] { ++once; });
  c->InvokeRepeating("Tick", 0.1f, 0.25f, [&] { ++repeated; });
  c->Invoke("Never", 0.3f, [&] { ++cancelled; });
  EXPECT_TRUE(c->IsInvoking("Never"));
  c->CancelInvoke("Never");
  EXPECT_FALSE(c->IsInvoking("Never"));
  EXPECT_TRUE(c->IsInvoking());
  tw.Seconds(1.0f, 0.01f);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(cancelled, 0);
  EXPECT_EQ(repeated, 4);  // 0.1, 0.35, 0.6, 0.85
  Time::SetTimeScale(0);
  tw.Seconds(1.0f, 0.01f);
  EXPECT_EQ(repeated, 4);  // game time stands still
  // Time must run again here, or a call that survived the cancel would go unnoticed.
  Time::SetTimeScale(1);
  c->CancelInvoke();
  tw.Seconds(1.0f);
  EXPECT_EQ(repeated, 4);
  // A repeat interval of zero is refused with an error.
  c->InvokeRepeating("Bad", 0, 0, [] {});
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "repeat rate"));
}
