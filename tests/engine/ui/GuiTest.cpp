/*
 * Drives the immediate-mode GUI through components whose OnGUI hooks draw widgets in a test world,
 * then checks what clicks and typing do to their fields. Each hook saves a widget's screen
 * rectangle straight after drawing it, and the tests send the mouse to that rectangle's centre.
 * Frames must therefore have run before the first click, since nothing has been drawn until then.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/ui/Gui.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;

namespace {

// A debug window with one of each widget.
class DebugPanel : public Component {
 public:
  int kills = 0, guiCalls = 0;
  bool god = false;
  float speed = 1;
  std::string name = "Hero";
  int mode = 0;
  Rect killRect, nameRect, godRect;
  bool leaveOpen = false;

  void OnGUI() override {
    ++guiCalls;
    if (Gui::BeginWindow("Cheats", {10, 10, 300, 300})) {
      Gui::Label("Player");
      if (Gui::Button("Kill")) ++kills;
      // LastItemScreenRect speaks of the widget issued just before it, so this must stay between
      // the button and the next widget.
      killRect = Gui::LastItemScreenRect();
      Gui::Toggle("God mode", god);
      godRect = Gui::LastItemScreenRect();
      Gui::Slider("Speed", speed, 0, 10);
      Gui::TextField("Name", name);
      nameRect = Gui::LastItemScreenRect();
      Gui::SelectionGrid("Mode", mode, {"Walk", "Drive", "Fly"}, 3);
      Gui::Box("Stats", {200, 40});
    }
    // EndWindow stands outside the if, so it also runs when BeginWindow returns false. Setting
    // leaveOpen skips it to leave the window unbalanced.
    if (!leaveOpen) Gui::EndWindow();
  }
};

struct GuiWorld {
  TestWorld tw;
  DebugPanel* panel;
  GuiWorld() {
    tw.world().GetSystem<GuiSystem>();
    panel = GameObject::Create("Debug")->AddComponent<DebugPanel>();
    // These two frames fill in the rectangles and account for the guiCalls of 2 that the first
    // test expects.
    tw.Frames(2);
  }
  InputSystem& In() { return tw.world().GetSystem<InputSystem>(); }
  void ClickAt(Rect r) {
    In().MoveMouse(r.Center());
    // The pointer rests on the widget for a frame before the press. Press and release then arrive
    // together and must still count as one click.
    tw.Frames(1);
    In().PressMouseButton(0);
    In().ReleaseMouseButton(0);
    tw.Frames(2);
  }
};

}  // namespace

TEST(Gui, HooksRunEachFrameAndCallsOutsideThemDoNothing) {
  GuiWorld g;
  EXPECT_EQ(g.panel->guiCalls, 2);
  EXPECT_FALSE(Gui::Active());
  EXPECT_FALSE(Gui::Button("Outside"));
  EXPECT_GT(g.panel->killRect.width, 0);
  EXPECT_GT(g.panel->killRect.y, 200);  // near the top of a 720-pixel screen
}

TEST(Gui, AClickOnAButtonReportsOnceAndToggleAndTextFieldEdit) {
  GuiWorld g;
  g.ClickAt(g.panel->killRect);
  EXPECT_EQ(g.panel->kills, 1);
  // Further frames without input would raise kills again if the click were reported more than
  // once.
  g.tw.Frames(3);
  EXPECT_EQ(g.panel->kills, 1);

  g.ClickAt(g.panel->godRect);
  EXPECT_TRUE(g.panel->god);

  g.ClickAt(g.panel->nameRect);
  g.In().TypeText("ic");
  g.tw.Frames(2);
  EXPECT_EQ(g.panel->name, "Heroic");
}

TEST(Gui, AHookThatLeavesAWindowOpenIsRecoveredAndLogged) {
  GuiWorld g;
  g.panel->leaveOpen = true;
  g.tw.Frames(1);
  EXPECT_TRUE(g.tw.log().Contains(LogLevel::Warning, "GUI:"));
  g.panel->leaveOpen = false;
  int before = g.panel->guiCalls;
  g.tw.Frames(2);
  // After the recovery the hook still runs once a frame, and the click below shows that its
  // widgets respond again.
  EXPECT_EQ(g.panel->guiCalls, before + 2);
  g.ClickAt(g.panel->killRect);
  EXPECT_EQ(g.panel->kills, 1);
}

namespace {

// A label and a button on one row of an untitled area.
class AreaRow : public Component {
 public:
  Rect labelRect, buttonRect;
  int clicks = 0;
  void OnGUI() override {
    if (Gui::BeginArea("##row", {400, 100, 300, 60})) {
      Gui::Label("Speed");
      labelRect = Gui::LastItemScreenRect();
      // The offset counts from the area's left edge, not from the end of the label, so the button
      // starts at 400 + 130 = 530.
      Gui::SameLine(130);
      if (Gui::Button("Go")) ++clicks;
      buttonRect = Gui::LastItemScreenRect();
    }
    Gui::EndArea();
  }
};

}  // namespace

TEST(Gui, AnAreaSitsWhereItIsPutAndSameLineWithAnOffsetLinesUpTheNextWidget) {
  TestWorld tw;
  tw.world().GetSystem<GuiSystem>();
  auto* row = GameObject::Create("Row")->AddComponent<AreaRow>();
  tw.Frames(2);
  // GUI rectangles count from the top; the screen rectangles read back count from the bottom.
  EXPECT_GE(row->labelRect.x, 400);
  EXPECT_LT(row->labelRect.x, 420);
  EXPECT_LE(row->labelRect.YMax(), 720 - 100);
  EXPECT_NEAR(row->buttonRect.x, 400 + 130, 0.5f);
  EXPECT_NEAR(row->buttonRect.Center().y, row->labelRect.Center().y, 4);

  InputSystem& in = tw.world().GetSystem<InputSystem>();
  in.MoveMouse(row->buttonRect.Center());
  tw.Frames(1);
  in.PressMouseButton(0);
  in.ReleaseMouseButton(0);
  tw.Frames(2);
  EXPECT_EQ(row->clicks, 1);
}
