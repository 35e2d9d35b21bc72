// SDL's queue as the input source: pushed events come out as the same frame's input.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/platform/SdlInput.h"
#include "tests/support/WindowFixture.h"

using namespace Engine;

namespace {

// Tests push events onto SDL's own queue, and the next World().Step reads them through the
// SdlInput set as the input system's source.
class SdlEvents : public TestSupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped()) return;
    // Opening the window can leave focus, enter or motion events queued. They are dropped before
    // the source exists, so a test sees only what it pushes.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    sdl = std::make_shared<SdlInput>(*window);
    input().SetSource(sdl);
    // Lets the left button also act as a finger, which the touch checks rely on.
    input().SetSimulateTouchWithMouse(true);
  }
  InputSystem& input() { return World().GetSystem<InputSystem>(); }

  static void Key(Uint32 type, SDL_Keycode key) {
    // Zeroed first, so the fields not set below hold no stray values. SDL_PushEvent copies the
    // event, so a local is enough.
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }
  static void Button(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    // SDL counts y downwards from the window's top, while the input system reports it upwards from
    // the bottom: 40 here is expected as kHeight - 40.
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  static void Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
  }
  static void WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
  }

  // Kept beside the input system's copy so tests can ask the source itself about focus and
  // quitting.
  std::shared_ptr<SdlInput> sdl;
};

}  // namespace

TEST_F(SdlEvents, KeysTheMouseAsAFingerAndTextArriveInTheSameFrame) {
  Key(SDL_KEYDOWN, SDLK_w);
  Button(SDL_MOUSEBUTTONDOWN, 100, 40);  // from the top-left of the window
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // The bytes C3 A9 are one UTF-8 character, é. InputString must return them unchanged.
  std::strcpy(text.text.text, "h\xC3\xA9");
  SDL_PushEvent(&text);
  World().Step(1.0f / 60.0f);

  EXPECT_TRUE(input().GetKeyDown(KeyCode::W));
  EXPECT_TRUE(input().GetMouseButtonDown(0));
  ASSERT_EQ(input().TouchCount(), 1);
  EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input().GetTouch(0).position, Vector2(100, kHeight - 40));
  EXPECT_EQ(input().InputString(), "h\xC3\xA9");

  Key(SDL_KEYUP, SDLK_w);
  Button(SDL_MOUSEBUTTONUP, 120, 40);
  World().Step(1.0f / 60.0f);
  EXPECT_TRUE(input().GetKeyUp(KeyCode::W));
  // A finger that lifts is still counted in the frame it lifts, at the release position: x is 120
  // though no motion event was sent.
  ASSERT_EQ(input().TouchCount(), 1);
  EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input().GetTouch(0).position, Vector2(120, kHeight - 40));
}

TEST_F(SdlEvents, TheWheelScrollsAndKeysMapToTheirCodes) {
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  SDL_PushEvent(&wheel);
  Key(SDL_KEYDOWN, SDLK_LEFT);
  Key(SDL_KEYDOWN, SDLK_RETURN);
  Key(SDL_KEYDOWN, SDLK_F5);
  World().Step(1.0f / 60.0f);
  EXPECT_EQ(input().MouseScrollDelta(), Vector2(0, 2));
  EXPECT_TRUE(input().GetKey(KeyCode::LeftArrow));
  EXPECT_TRUE(input().GetKey(KeyCode::Return));
  EXPECT_TRUE(input().GetKey(KeyCode::F5));
  // A key without a mapping gives None rather than a wrong code.
  EXPECT_EQ(SdlInput::FromSdlKey(SDLK_CAPSLOCK), KeyCode::None);
}

TEST_F(SdlEvents, APointerRestingWhereTheWindowOpenedCountsOnlyOnceItMoves) {
  WindowEvent(SDL_WINDOWEVENT_ENTER);
  // The first position only tells where the pointer rests, so the mouse isn't present yet. The
  // move from 50 to 60 makes it so.
  Motion(50, 50);
  World().Step(1.0f / 60.0f);
  EXPECT_FALSE(input().MousePresent());
  Motion(60, 50);
  World().Step(1.0f / 60.0f);
  EXPECT_TRUE(input().MousePresent());
  EXPECT_EQ(input().MousePosition(), Vector2(60, kHeight - 50));
}

TEST_F(SdlEvents, FocusAndClosingAreLeftForTheRunner) {
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);  // at start-up: no change
  World().Step(1.0f / 60.0f);
  EXPECT_EQ(sdl->TakeFocusChange(), 0);
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  World().Step(1.0f / 60.0f);
  EXPECT_EQ(sdl->TakeFocusChange(), -1);
  // Taking the change clears it: -1 is returned once, then 0 until focus changes again.
  EXPECT_EQ(sdl->TakeFocusChange(), 0);
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  World().Step(1.0f / 60.0f);
  EXPECT_EQ(sdl->TakeFocusChange(), 1);
  EXPECT_FALSE(sdl->QuitRequested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // SDL_QUIT only raises a flag. The step returns as usual, and whoever runs the loop decides when
  // to stop.
  World().Step(1.0f / 60.0f);
  EXPECT_TRUE(sdl->QuitRequested());
}
