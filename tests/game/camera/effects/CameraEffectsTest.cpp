/*
 * Checks the camera effects: the clock that plays, fades, loops and stops them, the manager that
 * owns and runs them, and the springs, kicks, nods and noise they are built from. The fixture uses
 * a mode that puts the camera back at one spot each frame, so any offset left after a frame is
 * what the effects added in that frame. Rotation is not put back, so a rotating effect must take
 * back its own last offset. Tests create effects through the manager, set their fields, call Play
 * and run frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/PreferenceStore.h"
#include "game/camera/CameraManager.h"
#include "game/camera/effects/EffectManager.h"
#include "game/camera/effects/FireKick.h"
#include "game/camera/effects/NodEffects.h"
#include "game/camera/effects/Noise.h"
#include "game/camera/effects/ShakeEffects.h"
#include "game/camera/effects/Spring.h"
#include "game/camera/effects/SpringEffects.h"
#include "game/foundation/utils/Math.h"
#include "tests/support/MathAsserts.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using namespace Game::Character;
using namespace Game::Character::CameraEffects;
using Engine::Testing::ExpectNear;
using Engine::Testing::TestWorld;

namespace {

// Frames of an exact binary length, so the effect clock lands on the table's times.
constexpr float kFrame = 0.125f;

// Puts the camera back at its spot every frame, as a mode does, and carries the rotation over as
// the game's modes do (they turn on from where the camera looks).
class SteadyMode : public CameraMode {
 public:
  // A test may move the spot during a run to imitate a mode that has gone on with its target.
  Vector3 spot{0, 2, -5};
  Modes::Type Type() const override { return Modes::Type::Debug; }
  void PostUpdate() override {
    if (Camera* camera = ViewCamera.Get()) camera->transform()->SetPosition(spot);
  }
};

// Writes down what the clock does to it.
class RecordingEffect : public CameraEffect {
 public:
  // A snapshot of the clock's public fields at the moment of a hook. The fields themselves move
  // on, so the difference between OnStop and the OnUpdate after it can only be seen in copies.
  struct Call {
    std::string hook;
    bool playing;
    FadeState state;
    float timeout, fadeIn, fadeOut;
  };
  std::vector<Call> calls;
  const char* EffectName() const override { return "Recording"; }
  void OnPlay() override { Note("OnPlay"); }
  void OnStop() override { Note("OnStop"); }
  void OnUpdate() override { Note("OnUpdate"); }
  int Count(const std::string& hook) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.hook == hook; }));
  }

 private:
  // Copies the fields before the clock can change them again, which keeps the list in true call
  // order with true values.
  void Note(const char* hook) {
    calls.push_back({hook, Playing, fadeState, timeout, fadeInNormalized, fadeOutNormalized});
  }
};

class EffectsTest : public ::testing::Test {
 protected:
  EffectsTest() {
    DataFolder::SetPath(dir_.Path());
    World& world = tw_.world();
    world.SuspendActivation();
    auto* rig = GameObject::Create("Rig");
    mode_ = GameObject::Create("Steady", rig->transform())->AddComponent<SteadyMode>();
    auto* camera = GameObject::Create("Main Camera", rig->transform());
    camera_ = camera->AddComponent<Camera>();
    // The camera begins where the mode will hold it, so the first frame causes no jump.
    camera->transform()->SetPosition(mode_->spot);
    manager_ = camera->AddComponent<CameraManager>();
    manager_->ActivateModeOnStart = mode_;
    manager_->CameraTarget = GameObject::Create("Hero")->transform();
    effects_ = GameObject::Create("EffectManager")->AddComponent<EffectManager>();
    world.ResumeActivation();
    // One frame lets the manager activate its start mode. Effects do not run without a mode, so
    // tests that play one at once depend on this.
    tw_.Frames(1, kFrame);
  }
  ~EffectsTest() override { DataFolder::SetPath({}); }

  Transform* CameraT() const { return camera_->transform(); }
  // The camera's rotation away from level, forward along z: pitch up is negative x.
  Vector3 Euler() const {
    Vector3 e = CameraT()->EulerAngles();
    // Folds angles into -180 to 180: a kick of 4 degrees upward reads as 356 from the transform
    // and becomes -4 here.
    for (float* a : {&e.x, &e.y, &e.z}) *a = std::remainder(*a, 360.0f);
    return e;
  }

  TestSupport::TempDir dir_;
  ScopedPrefs prefs_;
  TestWorld tw_;
  SteadyMode* mode_ = nullptr;
  Camera* camera_ = nullptr;
  CameraManager* manager_ = nullptr;
  EffectManager* effects_ = nullptr;
};

// ---- the clock

struct ClockCase {
  // One row of settings, the time to look at and the clock state expected there.
  const char* name;
  float length, fadeIn, fadeOut;
  float at;  // seconds into the run
  CameraEffect::FadeState state;
  float fadeInNormalized, fadeOutNormalized;  // kUntouched: a fade of 0 leaves its progress as it was
};

// Lies outside the 0 to 1 range of a fade's progress, so any write by the clock shows up.
constexpr float kUntouched = -1;

TEST_F(EffectsTest, TheClockPhasesAndFadesFollowTheTime) {
  using S = CameraEffect::FadeState;
  // A fade-out starts at the length minus FadeOut. For length 1 and fades of 0.5, time 0.75 is
  // 0.25 into the fade-out, a progress of 0.5. With fades of 0.75 both cover time 0.5, and the
  // state reports the fade-out. Fades of 4 are cut to 1, so at 0.25 both read 0.25.
  const ClockCase cases[] = {
      {"early in the fade-in", 1, 0.5f, 0.5f, 0.125f, S::FadeIn, 0.25f, 0},
      {"the midpoint is full", 1, 0.5f, 0.5f, 0.5f, S::Full, 1, 0},
      {"into the fade-out", 1, 0.5f, 0.5f, 0.75f, S::FadeOut, 1, 0.5f},
      {"overlapping fades: the fade-out wins", 1, 0.75f, 0.75f, 0.5f, S::FadeOut, 0.5f / 0.75f, 0.25f / 0.75f},
      {"fades longer than the run are clamped to it", 1, 4, 4, 0.25f, S::FadeOut, 0.25f, 0.25f},
      {"no fades: full throughout", 1, 0, 0, 0.25f, S::Full, kUntouched, kUntouched},
      {"a long run without a fade-out", 2, 0.5f, 0, 1.5f, S::Full, 1, kUntouched},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto* effect = effects_->Create<RecordingEffect>();
    effect->Length = c.length;
    effect->FadeIn = c.fadeIn;
    effect->FadeOut = c.fadeOut;
    // Create returns the same component for every case, so calls and progress from the previous
    // case have to be cleared by hand.
    effect->calls.clear();
    effect->fadeInNormalized = effect->fadeOutNormalized = kUntouched;
    effect->Play();
    // The times are whole multiples of the frame, so 0.75 s is exactly 6 frames and the timeout
    // can be compared with the table.
    tw_.Frames(static_cast<int>(std::lround(c.at / kFrame)), kFrame);
    ASSERT_FALSE(effect->calls.empty());
    const RecordingEffect::Call& last = effect->calls.back();
    EXPECT_EQ(last.hook, "OnUpdate");
    EXPECT_FLOAT_EQ(last.timeout, c.at);
    EXPECT_EQ(last.state, c.state);
    EXPECT_NEAR(last.fadeIn, c.fadeInNormalized, 1e-5);
    EXPECT_NEAR(last.fadeOut, c.fadeOutNormalized, 1e-5);
    EXPECT_TRUE(last.playing);
    effect->Stop();
  }
}

TEST_F(EffectsTest, TheLastFrameRunsOnStopThenOnUpdateWithPlayingFalse) {
  auto* effect = effects_->Create<RecordingEffect>();
  effect->Play();
  tw_.Frames(8, kFrame);  // to 1 s: the end itself still plays
  EXPECT_TRUE(effect->Playing);
  tw_.Frames(1, kFrame);
  ASSERT_GE(effect->calls.size(), 2u);
  // An effect gets one more OnUpdate after OnStop, with Playing already false and a timeout of
  // 1.125, past its length of 1. Effects must therefore cope with a time beyond their end.
  const auto& stop = effect->calls[effect->calls.size() - 2];
  const auto& update = effect->calls.back();
  EXPECT_EQ(stop.hook, "OnStop");
  EXPECT_EQ(update.hook, "OnUpdate");
  EXPECT_FALSE(update.playing);
  EXPECT_FLOAT_EQ(update.timeout, 1.125f);
  const std::size_t count = effect->calls.size();
  tw_.Frames(4, kFrame);
  EXPECT_EQ(effect->calls.size(), count);  // stopped effects are not run
}

TEST_F(EffectsTest, ALoopRestartsWithAFreshPlayAndRunsUntilStopped) {
  auto* effect = effects_->Create<RecordingEffect>();
  effect->Loop = true;
  effect->Length = 0.5f;
  effect->Play();
  // The fourth frame reaches 0.5 s, which still plays; the fifth goes past it and restarts. The
  // clock goes back to 0 and does not keep the 0.125 s of overshoot, and OnStop is not called in
  // between.
  tw_.Frames(5, kFrame);  // 0.625 s: past the end once
  EXPECT_TRUE(effect->Playing);
  EXPECT_EQ(effect->Count("OnPlay"), 2);
  EXPECT_EQ(effect->Count("OnStop"), 0);
  EXPECT_FLOAT_EQ(effect->timeout, 0);
  tw_.Frames(20, kFrame);
  EXPECT_TRUE(effect->Playing);
  // One restart every 5 frames gives 4 more in 20 frames, on top of the 2 plays counted so far.
  EXPECT_EQ(effect->Count("OnPlay"), 6);  // one run every 5 frames
  effect->Stop();
  EXPECT_FALSE(effect->Playing);
}

TEST_F(EffectsTest, ALoopingShakeStartsEachRunWithItsOffsetZeroed) {
  auto* shake = effects_->Create<SprintShake>();
  shake->Loop = true;
  shake->Length = 0.5f;
  shake->Size = 5;
  shake->Play();
  tw_.Frames(4, kFrame);  // the run's last frame
  const Vector3 before = Euler();
  // This is the offset the shake would take back on its next update, kept here because the restart
  // clears it.
  const Vector3 carried = shake->diff;
  ExpectNear(before, carried, 1e-3f);  // the camera carries exactly this run's offset
  tw_.Frames(1, kFrame);               // the restart: the old offset is no longer taken back
  // Because the restart forgets the old offset, the camera keeps it and gains the new one on top.
  // Zeroing it any later would lose the new run's first offset.
  ExpectNear(Euler(), carried + shake->diff, 1e-3f);
}

TEST_F(EffectsTest, PlayingAPlayingEffectRestartsItFromZero) {
  auto* kick = effects_->Create<FireKick>();
  kick->Play();
  tw_.Frames(3, kFrame);
  EXPECT_FLOAT_EQ(kick->timeout, 0.375f);
  kick->Play();
  // Play resets the clock at once, not on the next frame, and the effect never passes through a
  // stopped state.
  EXPECT_FLOAT_EQ(kick->timeout, 0);
  EXPECT_TRUE(kick->Playing);
  tw_.Frames(1, kFrame);
  EXPECT_FLOAT_EQ(kick->timeout, kFrame);
}

TEST_F(EffectsTest, EffectsRunOnFramesWithoutFrameTimeWithAFrozenClockAndNotWithoutAMode) {
  auto* effect = effects_->Create<RecordingEffect>();
  effect->Play();
  tw_.Frames(2, kFrame);
  const int updates = effect->Count("OnUpdate");
  tw_.Frames(3, 0);
  // Frames of zero length still call OnUpdate, since the mode has put the camera back and the
  // offset must be applied again. The clock stays at 0.25 s.
  EXPECT_EQ(effect->Count("OnUpdate"), updates + 3);
  EXPECT_FLOAT_EQ(effect->timeout, 0.25f);
  // With no mode active the effects are skipped entirely, even though these frames do have length.
  manager_->SetMode(static_cast<CameraMode*>(nullptr));
  tw_.Frames(3, kFrame);
  EXPECT_EQ(effect->Count("OnUpdate"), updates + 3);
  EXPECT_FLOAT_EQ(effect->timeout, 0.25f);
}

// ---- the manager

TEST_F(EffectsTest, CreateByKindOrClassGivesTheOneComponentOfTheClass) {
  struct Kind {
    Type type;
    const char* name;
  };
  const Kind kinds[] = {{Type::Explosion, "ExplosionCFX"},
                        {Type::Stomp, "Stomp"},
                        {Type::Earthquake, "Earthquake"},
                        {Type::Yes, "Yes"},
                        {Type::No, "No"},
                        {Type::FireKick, "FireKick"},
                        {Type::SprintShake, "SprintShake"}};
  for (const Kind& k : kinds) {
    CameraEffect* made = effects_->Create(k.type);
    ASSERT_NE(made, nullptr) << k.name;
    EXPECT_STREQ(made->EffectName(), k.name);
    // A second Create gives back the existing component, so callers need not keep the pointer, and
    // settings made earlier are still on it.
    EXPECT_EQ(effects_->Create(k.type), made) << k.name;
    EXPECT_EQ(made->viewCamera.Get(), camera_);
    EXPECT_FALSE(made->Playing);
  }
  // Creating by class and by kind must lead to the same component, or one effect could be playing
  // twice.
  EXPECT_EQ(static_cast<CameraEffect*>(effects_->Create<FireKick>()), effects_->Create(Type::FireKick));
  // Earthquake and SprintShake behave alike but are two components.
  EXPECT_NE(static_cast<CameraEffect*>(effects_->Create<Earthquake>()), effects_->Create<SprintShake>());
  EXPECT_EQ(effects_->GetComponents<CameraEffect>().size(), 7u);
  EXPECT_EQ(effects_->effects.size(), 7u);
  // Fall is made by its class here, and the same rule of one component per class holds for it: the
  // list grows to 8 once, not twice.
  Fall* fall = effects_->Create<Fall>();
  EXPECT_EQ(effects_->Create<Fall>(), fall);
  EXPECT_EQ(effects_->effects.size(), 8u);
  // A value that names no kind gives null and leaves the list as it was, so callers of this form
  // must check the result.
  EXPECT_EQ(effects_->Create(static_cast<Type>(7)), nullptr);
  EXPECT_EQ(effects_->Create(static_cast<Type>(100)), nullptr);
  EXPECT_EQ(effects_->effects.size(), 8u);
}

TEST_F(EffectsTest, StopOnAnEffectThatNeverPlayedOnlyClearsPlaying) {
  auto* effect = effects_->Create<RecordingEffect>();
  effect->Stop();
  EXPECT_FALSE(effect->Playing);
  ASSERT_EQ(effect->calls.size(), 1u);
  // Stop calls OnStop even though nothing was playing, so an effect's OnStop must be able to run
  // without an OnPlay before it.
  EXPECT_EQ(effect->calls[0].hook, "OnStop");
  tw_.Frames(3, kFrame);
  EXPECT_EQ(effect->calls.size(), 1u);
  EXPECT_FLOAT_EQ(effect->timeout, 0);
}

TEST_F(EffectsTest, RegisterDeleteAndStopAll) {
  auto* a = effects_->Create<RecordingEffect>();
  auto* kick = effects_->Create<FireKick>();
  // A null effect is ignored and does not take up a place on the list.
  effects_->Register(nullptr);
  EXPECT_EQ(effects_->effects.size(), 2u);
  a->Play();
  kick->Play();
  effects_->StopAll();
  EXPECT_FALSE(a->Playing);
  EXPECT_FALSE(kick->Playing);
  EXPECT_EQ(a->Count("OnStop"), 1);
  // Delete takes the effect off the manager's list; the object itself can still be used, as the
  // Play below shows.
  a->Delete();
  EXPECT_FALSE(effects_->IsRegistered(a));
  a->Delete();  // not on the list: nothing happens
  EXPECT_EQ(effects_->effects.size(), 1u);
  // Play succeeds on its own, but updates come from the manager's list, so the effect's clock
  // never moves.
  a->Play();
  tw_.Frames(2, kFrame);
  EXPECT_EQ(a->Count("OnUpdate"), 0);  // off the list, it is not run
}

TEST_F(EffectsTest, AnEffectPlacedOnTheManagersObjectRegistersItselfOnce) {
  tw_.world().SuspendActivation();
  // Added directly to the object and not through Create. Activation is suspended so that the mass
  // is set before the effect starts.
  auto* placed = effects_->gameObject()->AddComponent<Stomp>();
  placed->Mass = 1;
  tw_.world().ResumeActivation();
  tw_.Frames(1, kFrame);
  EXPECT_TRUE(effects_->IsRegistered(placed));
  EXPECT_EQ(placed->viewCamera.Get(), camera_);
  // Create finds the placed effect and returns it with its settings; a second component would
  // leave two stomps acting on one camera.
  EXPECT_EQ(effects_->Create<Stomp>(), placed);
  EXPECT_EQ(effects_->effects.size(), 1u);
}

// ---- springs

TEST(Spring, TheStepIsTheDampedSpringAndForcesGoStraightOntoTheVelocity) {
  // The force is -strength * distance - damping * velocity. The velocity is updated first and the
  // new value then moves the distance: 0.5 - 0.25 * 0.1 = 0.475. Using the old velocity would
  // leave the first step at 0.5.
  Spring s;
  s.Setup(2, 0.5f, 10, 1);
  EXPECT_FLOAT_EQ(s.Calculate(0.1f), 0.475f);  // force -5, acceleration -2.5, velocity -0.25
  EXPECT_FLOAT_EQ(s.springForce, -5);
  EXPECT_FLOAT_EQ(s.acceleration, -2.5f);
  // Second step: the force is -4.5, the acceleration -2.25 and the velocity -0.475, so the
  // distance becomes 0.475 - 0.0475 = 0.4275.
  EXPECT_FLOAT_EQ(s.Calculate(0.1f), 0.4275f);  // force -4.75 + 0.25
  EXPECT_FLOAT_EQ(s.velocity, -0.475f);
  s.AddForce(3);
  EXPECT_FLOAT_EQ(s.velocity, 2.525f);  // not divided by the mass
  // Setting up again clears the velocity, so a replayed effect does not start with the swing of
  // its last run.
  s.Setup(2, 0, 10, 1);
  EXPECT_FLOAT_EQ(s.velocity, 0);
}

TEST(Spring, WithoutAPositiveMassTheSpringStaysAtRest) {
  // NaN is listed because every comparison with it is false: a check for mass <= 0 would let it
  // through, while one for mass > 0 turns it away.
  for (float mass : {0.0f, -1.0f, std::nanf("")}) {
    Spring s;
    s.Setup(mass, 0.5f, 10, 1);
    s.AddForce(6);
    EXPECT_FLOAT_EQ(s.Calculate(0.02f), 0) << mass;
    EXPECT_FLOAT_EQ(s.velocity, 0) << mass;
  }
}

TEST_F(EffectsTest, PlayingASpringEffectWithoutMassLogsAndLeavesTheCameraAlone) {
  // The mass is left at its default, which Play reports as an error. The distance and strength are
  // large enough that any movement would show.
  auto* stomp = effects_->Create<Stomp>();
  stomp->Distance = 1;
  stomp->Strength = 50;
  stomp->Play();
  EXPECT_TRUE(tw_.log().Contains(LogLevel::Error, "Camera effect Stomp: Mass must be above 0"));
  for (int i = 0; i < 8; ++i) {
    tw_.Frames(1, kFrame);
    ExpectNear(CameraT()->Position(), mode_->spot);
  }
}

struct FallRun {
  float lowest = 0, highest = 0;  // the camera's height against its spot
  float springPeak = 0;           // the spring's own largest value
};

// Plays one fall to its end and records the extremes. The fades are 0 so that the measured drop
// equals the capped spring value without a weight on it.
FallRun RunFall(EffectsTest& test, Fall& fall, Transform& camera, TestWorld& tw, Vector3 spot, float impact) {
  fall.Mass = 1;
  fall.Strength = 60;
  fall.Damping = 8;
  fall.Force = 20;
  fall.ForceFrames = 3;
  fall.FadeIn = fall.FadeOut = 0;  // at full weight the drop is the capped spring value
  fall.ImpactVelocity = impact;
  fall.Play();
  FallRun run;
  // Ends when the effect stops itself, so the fall must not be set to loop.
  while (fall.Playing) {
    tw.Frames(1, 0.02f);
    // Both extremes start at 0, so a camera that never drops reports exactly 0 and not some small
    // positive height.
    run.lowest = std::min(run.lowest, camera.Position().y - spot.y);
    run.highest = std::max(run.highest, camera.Position().y - spot.y);
    run.springPeak = std::max(run.springPeak, fall.spring.distance);
  }
  (void)test;
  return run;
}

TEST_F(EffectsTest, TheFallsDropIsCappedByTheImpactSpeed) {
  struct Case {
    float impact, cap;
  };
  // The caps fit the impact speed divided by 5 and held at 2: 10 gives 2, 25 would give 5 but is
  // held, and 5 gives 1.
  for (const Case& c : {Case{10, 2}, Case{25, 2}, Case{5, 1}}) {
    SCOPED_TRACE(c.impact);
    Fall* fall = effects_->Create<Fall>();
    const FallRun run = RunFall(*this, *fall, *CameraT(), tw_, mode_->spot, c.impact);
    // The raw spring has to pass the cap by a clear margin, otherwise a weak spring would produce
    // the same drop and the cap would go untested.
    EXPECT_GT(run.springPeak, 2.5f);  // the spring itself goes further
    EXPECT_NEAR(run.lowest, -c.cap, 1e-4);
    EXPECT_FLOAT_EQ(fall->DistanceMax, c.cap);
  }
}

// With no impact speed the cap is 0, which removes the downward part. The cap does not apply to
// the upward swing, so the camera still rises.
TEST_F(EffectsTest, AFallWithoutImpactSpeedMovesTheCameraOnlyOnTheSpringsUpwardSwing) {
  Fall* fall = effects_->Create<Fall>();
  const FallRun run = RunFall(*this, *fall, *CameraT(), tw_, mode_->spot, 0);
  EXPECT_FLOAT_EQ(run.lowest, 0);
  EXPECT_GT(run.highest, 0.05f);
}

TEST_F(EffectsTest, PositionEffectsDoNotPushTheCameraFurtherOnFramesWithoutFrameTime) {
  auto* stomp = effects_->Create<Stomp>();
  stomp->Mass = 1;
  stomp->Distance = 1;
  stomp->Strength = 40;
  auto* fall = effects_->Create<Fall>();
  fall->Mass = 1;
  fall->Strength = 60;
  fall->Force = 20;
  fall->ForceFrames = 3;
  fall->ImpactVelocity = 10;
  auto* blast = effects_->Create<ExplosionCFX>();
  blast->Mass = 1;
  blast->Distance = 1;
  blast->Strength = 40;
  // Away from the camera, so that there is a line to push along; at the camera's own spot the
  // position would not move.
  blast->position = mode_->spot + Vector3{3, 0, 3};
  auto* yes = effects_->Create<Yes>();
  yes->FadeIn = 0;
  yes->FadeOut = 1;  // fading out from the start, toward where the mode now puts the camera
  for (CameraEffect* effect : std::initializer_list<CameraEffect*>{stomp, fall, blast, yes}) {
    SCOPED_TRACE(effect->EffectName());
    effect->FadeIn = 0;
    if (effect != yes) effect->FadeOut = 0;
    const Vector3 spot = mode_->spot;
    effect->Play();
    // Moved after Play, so the position the nod holds and the mode's new spot are 2 apart, and its
    // fade-out has a distance to cover.
    if (effect == yes) mode_->spot += Vector3{0, 0, 2};
    tw_.Frames(3, 0.02f);
    const Vector3 paused = CameraT()->Position();
    // The effect must have moved the camera before the pause; otherwise the comparison after it
    // would hold trivially.
    ASSERT_GT(Vector3::Distance(paused, mode_->spot), 0.05f);
    // The mode resets the position on each of these frames and the effect adds its offset again.
    // Stepping the spring or the fade here would let the camera creep during a pause.
    tw_.Frames(5, 0);
    ExpectNear(CameraT()->Position(), paused);
    effect->Stop();
    // Puts the spot back and runs a frame, so the next effect starts from an undisturbed camera.
    mode_->spot = spot;
    tw_.Frames(1, 0.02f);
  }
}

// ---- the kick

TEST_F(EffectsTest, AKickWithoutRiseTimeIsFullAtOnceAndEasesBackOverTheRun) {
  auto* kick = effects_->Create<FireKick>();
  kick->KickAngle = 4;
  kick->Length = 0.5f;
  kick->Play();
  tw_.Frames(1, 0.01f);
  // At 0.01 s of 0.5 s the smoothstep has reached about 0.0012, which leaves 3.995 of the 4
  // degrees. The minus sign is there because pitching up is negative x.
  EXPECT_NEAR(-Euler().x, 4, 0.01f);  // pitched up by nearly the whole kick
  float last = -Euler().x;
  while (kick->Playing) {
    tw_.Frames(1, 0.02f);
    EXPECT_LE(-Euler().x, last + 1e-4f);
    last = -Euler().x;
  }
  EXPECT_NEAR(Euler().x, 0, 1e-3);
  // Halfway through the run the smoothstep is 0.5, so half of the 4 degrees remains.
  EXPECT_FLOAT_EQ(kick->KickAt(0.25f), 2);  // the smoothstep's midpoint
}

// When the rise takes the whole run, the time left for easing back is 0. Dividing by it at the end
// would give NaN, and a NaN rotation would stay, since the mode carries the rotation from frame to
// frame.
TEST_F(EffectsTest, AKickThatTakesTheWholeRunRisesThroughItAndEndsLevelNotNaN) {
  for (float kickTime : {0.5f, 3.0f}) {  // equal to the length, and above it (clamped)
    SCOPED_TRACE(kickTime);
    auto* kick = effects_->Create<FireKick>();
    kick->KickAngle = 4;
    kick->Length = 0.5f;
    kick->KickTime = kickTime;
    kick->Play();
    // Play itself cuts the rise time down to the length, so the field reads 0.5 for the value of 3
    // as well.
    EXPECT_FLOAT_EQ(kick->KickTime, 0.5f);
    float last = 0;
    for (int i = 0; i < 3; ++i) {  // 0.125 to 0.375 s: rising
      tw_.Frames(1, kFrame);
      EXPECT_GT(-Euler().x, last);
      last = -Euler().x;
    }
    tw_.Frames(2, kFrame);  // the end exactly, then the closing frame
    EXPECT_FALSE(kick->Playing);
    const Quaternion r = CameraT()->Rotation();
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z) && std::isfinite(r.w));
    EXPECT_NEAR(Euler().x, 0, 1e-3);
  }
}

// ---- the blast and the nods

TEST_F(EffectsTest, ABlastAtTheCamerasOwnPositionOnlyShakesTheRotation) {
  auto* blast = effects_->Create<ExplosionCFX>();
  blast->Mass = 1;
  blast->Distance = 1;
  blast->Strength = 50;
  blast->Size = 20;
  // The line from the camera to the blast has no length and so no direction. The push must then be
  // nothing, while the shake of the rotation goes on.
  blast->position = mode_->spot;
  blast->Play();
  float turned = 0;
  for (int i = 0; i < 40; ++i) {
    tw_.Frames(1, 0.02f);
    ExpectNear(CameraT()->Position(), mode_->spot);
    // Keeps the largest turn over the run, because a shake passes through zero and a single frame
    // could miss it.
    turned = std::max(turned, Vector3::Distance(Euler(), Vector3::Zero()));
  }
  EXPECT_GT(turned, 0.01f);
}

TEST_F(EffectsTest, ABlastElsewherePushesTheCameraAlongTheLineToIt) {
  auto* blast = effects_->Create<ExplosionCFX>();
  blast->Mass = 1;
  blast->Distance = 1;
  blast->Strength = 50;
  blast->FadeIn = blast->FadeOut = 0;
  blast->position = mode_->spot + Vector3{0, 0, 10};
  blast->Play();
  tw_.Frames(1, 0.02f);
  const Vector3 moved = CameraT()->Position() - mode_->spot;
  EXPECT_NEAR(moved.x, 0, 1e-5);
  EXPECT_NEAR(moved.y, 0, 1e-5);
  // With fades of 0 the push is the spring's full value. The blast lies 10 ahead on z, so a
  // positive spring value moves the camera toward it and x and y stay put.
  EXPECT_NEAR(moved.z, blast->posSpring.distance, 1e-5);
}

TEST_F(EffectsTest, TheNodsHoldThePositionAndTurnAboutTheirAxis) {
  auto* yes = effects_->Create<Yes>();
  yes->Angle = 10;
  yes->FadeIn = yes->FadeOut = 0;
  yes->Play();
  tw_.Frames(1, 0.05f);
  // The nod is Angle * sin(10 * time): at 0.05 s that is 10 * sin(0.5), or 4.79 degrees, about x
  // for Yes and about y for No.
  EXPECT_NEAR(Euler().x, 10 * std::sin(0.05f * 10), 1e-3);
  EXPECT_NEAR(Euler().y, 0, 1e-3);
  yes->Stop();
  tw_.Frames(1, kFrame);
  auto* no = effects_->Create<No>();
  no->Angle = 10;
  no->FadeIn = no->FadeOut = 0;
  // Measured from the present rotation and not from level, because the mode does not undo what the
  // first nod may have left behind.
  const Vector3 start = Euler();
  no->Play();
  tw_.Frames(1, 0.05f);
  EXPECT_NEAR(Euler().y - start.y, 10 * std::sin(0.05f * 10), 1e-3);
  EXPECT_NEAR(Euler().x, start.x, 1e-3);
  ExpectNear(CameraT()->Position(), mode_->spot);
}

// ---- noise

TEST(Noise, EqualSeedsGiveEqualNoiseAndOtherSeedsOther) {
  const Perlin a(7), b(7), c(8);
  float differs = 0;
  for (int i = 0; i < 50; ++i) {
    // The steps are uneven so that most samples fall between lattice points, where the noise is
    // not forced to 0 and two seeds can differ.
    const float x = 0.37f * static_cast<float>(i), y = 1.13f * static_cast<float>(i) + 0.5f;
    EXPECT_EQ(a.Noise(x, y), b.Noise(x, y));
    differs = std::max(differs, std::fabs(a.Noise(x, y) - c.Noise(x, y)));
    EXPECT_LE(std::fabs(a.Noise(x, y)), 1.0f);
  }
  EXPECT_GT(differs, 0.01f);
  EXPECT_EQ(a.Noise(3, 5), 0);  // gradient noise is 0 on the lattice
  // Two fractals built on equal tables must agree too, so nothing besides the settings and the
  // table may enter the result.
  const FractalNoise fa(1.27f, 2.04f, 8.36f, a), fb(1.27f, 2.04f, 8.36f, b);
  EXPECT_EQ(fa.HybridMultifractal(0.3f, 15.73f, 0), fb.HybridMultifractal(0.3f, 15.73f, 0));
}

TEST(Noise, TheDefaultTablesComeFromTheWorldsSeedWithoutDrawingOnItsSequence) {
  WorldSettings settings;
  settings.seed = 42;
  TestWorld tw(settings);
  // Draws from a copy of the shared generator, which shows the next number without using it up.
  // The tables are built after this, and the shared generator must then still give that same
  // number.
  const std::uint32_t next = Random(Random::Shared()).NextUInt();
  // The first table takes its seed from the world, the second is given 42 directly; equal samples
  // show that both start from the same seed.
  const Perlin fromWorld, fromSeed(42);
  EXPECT_EQ(Random::Shared().NextUInt(), next);
  for (int i = 0; i < 20; ++i) {
    const float x = 0.71f * static_cast<float>(i) + 0.2f;
    EXPECT_EQ(fromWorld.Noise(x, 2 * x), fromSeed.Noise(x, 2 * x));
  }
}

TEST(Noise, TheMultifractalHasNoJumps) {
  // Tiny steps cross the finest octave's lattice cells a few times: a wrong table entry would jump.
  const FractalNoise noise(1.27f, 2.04f, 8.36f, Perlin(3));
  float largestStep = 0, spread = 0, last = noise.HybridMultifractal(0, 15.73f, 0);
  // 3000 steps of 0.00001 cover just 0.03 in x, so neighbouring samples should be almost equal,
  // and a larger step points to a break between cells.
  for (int i = 1; i < 3000; ++i) {
    const float now = noise.HybridMultifractal(0.00001f * static_cast<float>(i), 15.73f, 0);
    largestStep = std::max(largestStep, std::fabs(now - last));
    spread = std::max(spread, std::fabs(now));
    last = now;
  }
  EXPECT_LT(largestStep, 0.005f);
  // Rules out noise that is flat at zero, which would meet the limit on steps without being noise
  // at all.
  EXPECT_GT(spread, 0.001f);
}

}  // namespace
