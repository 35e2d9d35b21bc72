/*
 * Checks that text scripts of timed key, touch and mouse events are parsed strictly and played
 * back frame by frame. The grammar test calls the parser directly; the others install a parsed
 * script as the source of a world's InputSystem, step that world in 0.1 s frames and read the
 * result through the static Input calls. An event stamped 0.1 shows after the first Frame call and
 * one stamped 0.2 after the second.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/platform/InputScript.h"
#include "engine/render/Screen.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;

namespace {

// A world of 0.1 s frames driven by the script: frame n starts at real time n / 10.
struct ScriptedWorld {
  TestWorld tw;
  explicit ScriptedWorld(const std::string& text) {
    std::string error;
    auto script = InputScript::Parse(text, error);
    // A fatal gtest assertion cannot stand in a constructor, so a bad script records a failure
    // here and the check below keeps the empty result from being dereferenced.
    EXPECT_TRUE(script) << error;
    if (script) In().SetSource(std::make_shared<InputScript>(std::move(*script)));
  }
  InputSystem& In() { return tw.world().GetSystem<InputSystem>(); }
  void Frame() { tw.Frames(1, 0.1f); }
};

}  // namespace

TEST(InputScriptGrammar, RefusesMalformedLinesOfEveryDevice) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"1 key type", "needs some text"},
      {"1 key press", "unknown key"},
      {"1 touch down 0 10", "takes <finger> <x> <y>"},
      {"1 touch down -1 10 10", "finger id"},
      {"1 touch down one 10 10", "finger id"},
      {"1 touch tap 0 10 ten", "takes <finger> <x> <y>"},
      {"1 touch up 0 10", "[<x> <y>]"},
      {"1 touch cancel 0 1", "extra word '1' after 'touch cancel'"},
      {"1 key down W X", "extra word 'X' after 'key down'"},
      {"1 mouse move 1 2 3", "extra word '3' after 'mouse move'"},
      {"1 touch drag 0 1 2 3 4 0.5 9", "extra word '9'"},
      {"1 touch tap 10 5 5", "finger 10 is beyond the 10 touches a device reports"},
      {"1 touch down 100000 5 5", "finger 100000 is beyond"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF"
       "1 key down W",
       "not a time"},  // only one mark is skipped
      {"1 touch drag 0 0 0 10 10", "<seconds>"},
      {"1 touch drag 0 0 0 10 10 -1", "<seconds>"},
      {"1 touch poke 0", "'down', 'move'"},
      {"1 mouse move 10", "takes <x> <y>"},
      {"1 mouse down back", "unknown mouse button"},
      {"1 mouse click left 10", "[<x> <y>]"},
      {"1 mouse scroll up", "<dy> [<dx>]"},
      {"1 mouse wiggle left", "a mouse event is"},
      {"1 mouse drag left 0 0 1 1", "<seconds>"},
      {"1 touch down 0 50%% 10", "takes <finger> <x> <y>"},
      {"1 touch down 0 1e300 10", "takes <finger> <x> <y>"},  // would not fit a float
      {"1 mouse scroll 1e39", "<dy> [<dx>]"},
      // Words from the script reach the reason as themselves only when they are plain.
      {"1 key down \x1b[2J", "unknown key '?'"},
      {"1 \x1b[31mkey down W", "unknown device '?'"},
      {"1 key down W \x07", "extra word '?' after 'key down'"},
      {"1\x1b key down W", "'?' is not a time in seconds"},
      {"1 mouse down \xff", "unknown mouse button '?'"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(InputScript::Parse(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
  }
  std::string error;
  // A hex escape swallows every hex digit that follows, so the mark and the leading 1 must stay in
  // separate literals. Finger 9 is the last one accepted: ids 0 to 9 make the ten touches, and 10
  // is refused above.
  auto marked = InputScript::Parse(
      "\xEF\xBB\xBF"
      "1 touch tap 9 5 5\n",
      error);
  ASSERT_TRUE(marked) << error;
  EXPECT_EQ(marked->Events().size(), 1u);
  auto ok = InputScript::Parse(
      "1 key press Space\n1 key type Hello world  # a comment\n2 touch tap 0 50% 50%\n"
      "2 touch drag 1 0 0 100 0 0.5\n3 mouse click right 10 20\n3 mouse scroll -1 0.5\n"
      "4 mouse drag middle 0 0 10 10 0\n4 touch up 0\n",
      error);
  ASSERT_TRUE(ok) << error;
  // One event per line: taps, clicks and drags are single events here and are spread over frames
  // only on playback.
  ASSERT_EQ(ok->Events().size(), 8u);
  EXPECT_EQ(ok->Events()[1].args, std::vector<std::string>{"Hello world"});
}

TEST(InputScriptGrammar, KeyPressHoldsForOneFrameAndTypedTextArrives) {
  // Nothing in the script releases Return; key press brings its own release one frame later.
  ScriptedWorld w("0.1 key press Return\n0.1 key type Hi there\n");
  w.Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
  EXPECT_EQ(Input::InputString(), "Hi there");
  w.Frame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Return));
  EXPECT_EQ(Input::InputString(), "");
}

TEST(InputScriptGrammar, ATapAtAPercentagePointLandsOnTheScreensMiddle) {
  ScriptedWorld w("0.1 touch tap 2 50% 25%\n");
  // The size is set after parsing and still decides the point, so percentages are worked out at
  // playback: 50% of 1000 is 500 and 25% of 800 is 200.
  Screen::SetResolution(1000, 800, false);
  w.Frame();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(500, 200));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  w.Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  w.Frame();
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST(InputScriptGrammar, ADragPressesAtItsStartMovesEachFrameAndLetsGoAtItsEnd) {
  // x runs from 0 to 400 in 0.4 s, so each 0.1 s frame adds 100; the fifth sample is both the end
  // point and the release.
  ScriptedWorld w("0.1 touch drag 0 0 100 400 100 0.4\n");
  std::vector<float> xs;
  std::vector<TouchPhase> phases;
  // The first pass must skip the count check because no touch exists before a frame has run. Seven
  // passes cap the loop should the touch never end.
  for (int i = 0; i < 7 && (i == 0 || Input::TouchCount() > 0); ++i) {
    w.Frame();
    // The loop condition saw the previous frame's count; after the Ended frame the touch is gone
    // and GetTouch(0) would have nothing to read.
    if (Input::TouchCount() == 0) break;
    xs.push_back(Input::GetTouch(0).position.x);
    phases.push_back(Input::GetTouch(0).phase);
  }
  const std::vector<float> wantX{0, 100, 200, 300, 400};
  ASSERT_EQ(xs.size(), wantX.size());
  for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], wantX[i], 1e-3) << i;
  EXPECT_EQ(phases.front(), TouchPhase::Began);
  EXPECT_EQ(phases[1], TouchPhase::Moved);
  EXPECT_EQ(phases.back(), TouchPhase::Ended);
}

TEST(InputScriptGrammar, MouseClickMovesPressesAndReleasesAndScrollIsRead) {
  // The click's release falls in the second frame, together with the scroll. The drag lasts one
  // frame step, pressing at (0, 0) in the third frame and letting go at (10, 0) in the fourth.
  ScriptedWorld w("0.1 mouse click left 30 40\n0.2 mouse scroll 2\n0.3 mouse drag right 0 0 10 0 0.1\n");
  w.Frame();
  EXPECT_EQ(Input::MousePosition(), Vector2(30, 40));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  w.Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::MouseScrollDelta(), Vector2(0, 2));
  w.Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_EQ(Input::MousePosition(), Vector2(0, 0));
  w.Frame();
  EXPECT_EQ(Input::MousePosition(), Vector2(10, 0));
  EXPECT_TRUE(Input::GetMouseButtonUp(1));
}
