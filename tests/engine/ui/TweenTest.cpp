/*
 * Checks the easing curves by value, then runs tweens on rects in a test world and reads the
 * targets after a counted number of frames. A frame is 1/60 s, so each expected number follows
 * from the frame count, the duration and the ease. Completion callbacks raise counters, which show
 * that a tween finishes once, or not at all when it is killed or its target is destroyed.
 */
#include <gtest/gtest.h>

#include "engine/ui/Tween.h"
#include "tests/engine/ui/UiFixture.h"

using namespace Engine;
using Engine::Testing::UiFixture;

TEST(Ease, CurvesRunFromZeroToOneAndTheBackCurvesOvershoot) {
  const Ease all[] = {Ease::Linear,   Ease::InQuad,     Ease::OutQuad, Ease::InOutQuad, Ease::InCubic,
                      Ease::OutCubic, Ease::InOutCubic, Ease::InBack,  Ease::OutBack};
  for (Ease e : all) {
    EXPECT_NEAR(EaseValue(e, 0), 0, 1e-6) << static_cast<int>(e);
    EXPECT_NEAR(EaseValue(e, 1), 1, 1e-6) << static_cast<int>(e);
  }
  struct Mid {
    Ease e;
    float at, want;
  };
  // The in-out curves join two halves: InOutQuad at 0.25 is 2 * 0.25² = 0.125, and InOutCubic at
  // 0.75 is 1 - 4 * 0.25³ = 0.9375.
  const Mid mids[] = {{Ease::Linear, 0.25f, 0.25f},      {Ease::InQuad, 0.5f, 0.25f},   {Ease::OutQuad, 0.5f, 0.75f},
                      {Ease::InOutQuad, 0.25f, 0.125f},  {Ease::InCubic, 0.5f, 0.125f}, {Ease::OutCubic, 0.5f, 0.875f},
                      {Ease::InOutCubic, 0.75f, 0.9375f}};
  for (const auto& m : mids) EXPECT_NEAR(EaseValue(m.e, m.at), m.want, 1e-5) << static_cast<int>(m.e);
  // The back curves are sampled in steps of 0.01, so the test needs only their extremes to leave
  // the 0 to 1 range by more than 0.05, not where that happens.
  float peak = 0, dip = 0;
  for (int i = 0; i <= 100; ++i) {
    peak = std::max(peak, EaseValue(Ease::OutBack, i / 100.0f));
    dip = std::min(dip, EaseValue(Ease::InBack, i / 100.0f));
  }
  EXPECT_GT(peak, 1.05f);
  EXPECT_LT(dip, -0.05f);
}

TEST(Tween, AtTimeScaleZeroAGameTimeTweenWaitsWhileARealTimeOneRunsToItsEnd) {
  UiFixture ui;
  RectTransform* game = ui.Place("Game", {0, 0, 10, 10});
  RectTransform* real = ui.Place("Real", {0, 0, 10, 10});
  game->transform()->SetLocalScale({0, 0, 0});
  real->transform()->SetLocalScale({0, 0, 0});
  int gameDone = 0, realDone = 0;
  Tweens::Scale(game, {1, 1, 1}, 0.4f).OnComplete([&] { ++gameDone; });
  Tweens::Scale(real, {1, 1, 1}, 0.4f).SetTime(TweenTime::Real).SetEase(Ease::OutBack).OnComplete([&] { ++realDone; });
  // Set after both tweens have started, so the scale in force during each frame is what counts,
  // not the one at creation.
  Time::SetTimeScale(0);

  ui.tw.Frames(12);  // 0.2 s of real time
  EXPECT_EQ(game->transform()->LocalScale(), Vector3(0, 0, 0));
  EXPECT_GT(real->transform()->LocalScale().x, 1.0f);  // out-back has overshot by half way
  ui.tw.Frames(12);
  EXPECT_EQ(real->transform()->LocalScale(), Vector3(1, 1, 1));
  EXPECT_EQ(realDone, 1);
  EXPECT_EQ(gameDone, 0);
  EXPECT_EQ(Tweens::ActiveCount(), 1);

  Time::SetTimeScale(1);
  // The 0.4 s take 24 frames. Frame 23 must not finish the tween, which also proves that the
  // frames at time scale zero added nothing to it.
  ui.tw.Frames(23);
  EXPECT_EQ(gameDone, 0);
  ui.tw.Frames(1);
  EXPECT_EQ(gameDone, 1);
  EXPECT_EQ(game->transform()->LocalScale(), Vector3(1, 1, 1));
  // The extra frames would raise the counter again if a finished tween stayed in the list.
  ui.tw.Frames(5);
  EXPECT_EQ(gameDone, 1);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST(Tween, MoveAndFadeReachTheirTargetsOnTheEaseCurve) {
  UiFixture ui;
  RectTransform* panel = ui.Place("Panel", {0, 0, 100, 100});
  auto* image = panel->gameObject()->AddComponent<Image>();
  Tweens::Move(panel, {100, 0}, 1).SetEase(Ease::InQuad);
  Tweens::Fade(image, 0, 1);
  ui.tw.Frames(30);
  // Half the time has passed: InQuad gives 0.5² = 0.25 of the 100 units, while the fade, with no
  // ease set, is linear and stands at 0.5.
  EXPECT_NEAR(panel->AnchoredPosition().x, 25, 1e-3);
  EXPECT_NEAR(image->color.a, 0.5f, 1e-4);
  ui.tw.Frames(30);
  // An exact comparison, so the last step has to land on the target itself and not merely close to
  // it.
  EXPECT_EQ(panel->AnchoredPosition(), Vector2(100, 0));
  EXPECT_EQ(image->color.a, 0);

  // A plain rect fades through a canvas group it is given.
  RectTransform* bare = ui.Place("Bare", {0, 0, 10, 10});
  // A duration of zero must reach its end in the next frame without dividing by it.
  Tweens::Fade(bare, 0.2f, 0).OnComplete([] {});
  ui.Frame();
  ASSERT_NE(bare->GetComponent<CanvasGroup>(), nullptr);
  EXPECT_FLOAT_EQ(bare->GetComponent<CanvasGroup>()->alpha, 0.2f);
}

TEST(Tween, KillStopsOrCompletesAndADestroyedTargetEndsItQuietly) {
  UiFixture ui;
  RectTransform* a = ui.Place("A", {0, 0, 10, 10});
  int done = 0;
  Tween t = Tweens::Move(a, {100, 0}, 1).OnComplete([&] { ++done; });
  ui.tw.Frames(30);
  t.Kill();
  ui.tw.Frames(60);
  // A plain Kill leaves the target where it was, halfway, and does not call OnComplete.
  EXPECT_NEAR(a->AnchoredPosition().x, 50, 1e-3);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(done, 0);

  Tweens::Move(a, {0, 0}, 1).OnComplete([&] { ++done; });
  Tweens::Scale(a, {2, 2, 2}, 1);
  // Passing true takes both tweens to their end values at once. The count returned is 2, but done
  // rises by one, as the scale tween has no callback.
  EXPECT_EQ(Tweens::Kill(a, true), 2);
  EXPECT_EQ(a->AnchoredPosition(), Vector2(0, 0));
  EXPECT_EQ(a->transform()->LocalScale(), Vector3(2, 2, 2));
  EXPECT_EQ(done, 1);

  float value = 0;
  // A value tween has no target of its own; the last argument ties its life to that of a.
  Tweens::Value(
      0, 10, 1, [&](float v) { value = v; }, a)
      .OnComplete([&] { ++done; });
  ui.tw.Frames(6);
  Destroy(a->gameObject());
  ui.tw.Frames(1);  // the object goes at the end of this frame
  float last = value;
  // Six frames ran before Destroy and one more with it, so the tween moved seven times by 10/60.
  EXPECT_NEAR(last, 70.0f / 60.0f, 1e-3);
  ui.tw.Frames(60);
  EXPECT_EQ(value, last);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}
