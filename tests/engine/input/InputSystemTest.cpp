/*
 * Checks how InputSystem turns raw device events into the per-frame state that the static Input
 * calls report. Each test sends events to a world's system, runs a frame so that they are taken
 * in, and then reads keys, touches or axes. Down, up, typed text and movement last for one frame,
 * so the frames run between sending and reading matter. A default frame is 1/60 s, which the ramp
 * and tap timings rely on.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;

namespace {

InputSystem& In(TestWorld& tw) { return tw.world().GetSystem<InputSystem>(); }

}  // namespace

TEST(InputKeys, APressAndReleaseBeforeOneFrameHoldsForThatFrameAndLetsGoInTheNext) {
  TestWorld tw;
  In(tw).PressKey(KeyCode::Space);
  // Both events arrive before the frame, yet the release is held back to the next one; otherwise a
  // quick press would never be seen as held.
  In(tw).ReleaseKey(KeyCode::Space);
  tw.Frames(1);
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
  tw.Frames(1);
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  tw.Frames(1);
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
}

TEST(InputKeys, MouseButtonsReadAsKeysAndTypedTextLastsOneFrame) {
  TestWorld tw;
  In(tw).PressMouseButton(1);
  In(tw).TypeText("ab");
  In(tw).TypeText("c");
  tw.Frames(1);
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_TRUE(Input::GetKey(KeyCode::Mouse1));
  EXPECT_TRUE(Input::MousePresent());
  EXPECT_EQ(Input::InputString(), "abc");
  tw.Frames(1);
  EXPECT_TRUE(Input::GetMouseButton(1));
  EXPECT_FALSE(Input::GetMouseButtonDown(1));
  EXPECT_EQ(Input::InputString(), "");
}

TEST(InputTouches, PhasesRunBeganStationaryMovedEndedAndTheTouchLeavesAfterEnding) {
  TestWorld tw;
  In(tw).TouchDown(3, {100, 100});
  tw.Frames(1);
  ASSERT_EQ(Input::TouchCount(), 1);
  Touch t = Input::GetTouch(0);
  EXPECT_EQ(t.fingerId, 3);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_EQ(t.deltaPosition, Vector2(0, 0));

  tw.Frames(1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

  In(tw).TouchMove(3, {110, 95});
  // Moves within a frame collapse to the last one, and the delta is taken from the last frame's
  // position: (120, 90) less (100, 100) is (20, -10).
  In(tw).TouchMove(3, {120, 90});
  tw.Frames(1);
  t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Moved);
  EXPECT_EQ(t.position, Vector2(120, 90));
  EXPECT_EQ(t.deltaPosition, Vector2(20, -10));

  // No point is given, so the touch ends where it last was.
  In(tw).TouchUp(3);
  tw.Frames(1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(120, 90));
  tw.Frames(1);
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST(InputTouches, ATapWithinOneFrameIsSeenAsBeganThenEnded) {
  TestWorld tw;
  In(tw).TouchDown(0, {5, 5});
  In(tw).TouchUp(0, {5, 5});
  tw.Frames(1);
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  tw.Frames(1);
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST(InputTouches, QuickTapsNearOneSpotCountUpAndAFarOrLateTapStartsAgain) {
  TestWorld tw;
  auto tap = [&](Vector2 p) {
    In(tw).TouchDown(0, p);
    In(tw).TouchUp(0, p);
    tw.Frames(1);
    // The count must be read while the touch is listed; the two further frames let it end and
    // leave, so the next tap starts with an empty list.
    int count = Input::GetTouch(0).tapCount;
    tw.Frames(2);
    return count;
  };
  EXPECT_EQ(tap({50, 50}), 1);
  EXPECT_EQ(tap({55, 52}), 2);
  EXPECT_EQ(tap({300, 50}), 1);  // too far
  tw.Frames(30);                 // 0.5 s: too late
  EXPECT_EQ(tap({300, 50}), 1);
}

TEST(InputTouches, TwoFingersAreListedInTheOrderTheyWentDown) {
  TestWorld tw;
  In(tw).TouchDown(1, {10, 10});
  tw.Frames(1);
  In(tw).TouchDown(0, {20, 20});
  tw.Frames(1);
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
  // A canceled touch stays listed for one frame, as an ended one does, and then finger 0 moves up
  // to index 0.
  In(tw).TouchCancel(1);
  tw.Frames(1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  tw.Frames(1);
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
}

TEST(InputAxes, KeyAxesRampBySensitivitySnapOnReversalAndFallByGravity) {
  TestWorld tw;
  In(tw).PressKey(KeyCode::D);
  tw.Frames(10);  // 1/6 s at 3 units per second
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 1e-4);
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
  // 40 frames at 3 per second would give 2, so the value is held at 1.
  tw.Frames(30);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);

  In(tw).ReleaseKey(KeyCode::D);
  // D and the left arrow drive the same axis from opposite ends. Without the snap, one frame's
  // step of 3/60 would only bring 1 down to 0.95 instead of giving -0.05.
  In(tw).PressKey(KeyCode::LeftArrow);
  tw.Frames(1);  // snaps through zero, then one step toward -1
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.05f, 1e-4);

  In(tw).ReleaseKey(KeyCode::LeftArrow);
  tw.Frames(2);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
  EXPECT_EQ(Input::GetAxis("No such axis"), 0.0f);
  EXPECT_FALSE(Input::GetButton("No such axis"));
}

TEST(InputAxes, MouseAxesReadThisFramesMovementAndScroll) {
  TestWorld tw;
  // This frame sets a known start, so the next one moves by (30, -10). The axes read a tenth of
  // that, 3 and -1, and a scroll of 2 reads as 0.2.
  In(tw).MoveMouse({100, 100});
  tw.Frames(1);
  In(tw).MoveMouse({130, 90});
  In(tw).ScrollMouse({0, 2});
  tw.Frames(1);
  EXPECT_NEAR(Input::GetAxis("Mouse X"), 3.0f, 1e-4);
  EXPECT_NEAR(Input::GetAxis("Mouse Y"), -1.0f, 1e-4);
  EXPECT_NEAR(Input::GetAxis("Mouse ScrollWheel"), 0.2f, 1e-4);
  EXPECT_EQ(Input::MousePosition(), Vector2(130, 90));
  tw.Frames(1);
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
  EXPECT_EQ(Input::MouseScrollDelta(), Vector2(0, 0));
}

TEST(InputAxes, ADefinedButtonReadsItsPositiveKeys) {
  TestWorld tw;
  InputAxis jump{"Jump"};
  jump.positive = KeyCode::Space;
  jump.altPositive = KeyCode::Mouse0;
  In(tw).DefineAxis(jump);
  // Only the alternate key is pressed, and it is a mouse button.
  In(tw).PressMouseButton(0);
  tw.Frames(1);
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::GetButton("Jump"));
  In(tw).ReleaseMouseButton(0);
  tw.Frames(1);
  EXPECT_TRUE(Input::GetButtonUp("Jump"));
  EXPECT_FALSE(Input::GetButton("Jump"));
}

TEST(InputMouse, TheLeftButtonActsAsFingerZeroWhenSimulatingTouch) {
  TestWorld tw;
  In(tw).SetSimulateTouchWithMouse(true);
  // The move comes before the press so that the simulated touch begins at (40, 60).
  In(tw).MoveMouse({40, 60});
  In(tw).PressMouseButton(0);
  tw.Frames(1);
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(40, 60));
  In(tw).MoveMouse({50, 60});
  tw.Frames(1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  In(tw).ReleaseMouseButton(0);
  tw.Frames(1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}
