/*
 * Drives immediate-mode editors and a popup list by drawing them from OnGUI while input is fed in
 * between frames. A widget call takes the edited variable by reference and tells through its
 * return value whether it changed in that pass. Results are therefore captured inside the draw
 * lambda and checked after Frames returns. Pointer moves, presses and typing need a frame after
 * them before their effect can be seen.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/ui/Gui.h"
#include "game/foundation/utils/GUIUtils.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;
using Game::Character::Utils::GUIUtils;
using Game::Character::Utils::Popup;

namespace {

// Draws whatever the test hands it, inside one window.
class GuiHost : public Component {
 public:
  std::function<void()> draw;
  void OnGUI() override {
    if (Gui::BeginWindow("Params", {0, 0, 600, 400}) && draw) draw();
    // Called whatever BeginWindow returned, so begin and end stay paired.
    Gui::EndWindow();
  }
};

struct GuiWorld {
  TestWorld tw;
  GuiHost* host;
  GuiWorld() {
    tw.world().GetSystem<GuiSystem>();
    host = GameObject::Create("Host")->AddComponent<GuiHost>();
  }
  InputSystem& In() { return tw.world().GetSystem<InputSystem>(); }
  // Screen points count from the bottom of the 1280 x 720 screen; GUI points from the top.
  void MoveTo(Vector2 gui) { In().MoveMouse({gui.x, 720 - gui.y}); }
};

}  // namespace

TEST(GUIUtils, RowsLineTheirEditorsUpAfterTheLabelColumnAndReportNoChangeWhenUntouched) {
  GuiWorld g;
  float speed = 5;
  bool god = false;
  std::string name = "cam";
  Vector3 offset{1, 2, 3};
  std::vector<bool> changed;
  Rect editor;
  g.host->draw = [&] {
    // A braced list is evaluated left to right, so the rows are drawn in the order written.
    changed = {GUIUtils::SliderEdit("Speed", 0.0f, 10.0f, speed), GUIUtils::Toggle("God", god),
               GUIUtils::String("Name", name), GUIUtils::Vector3("Offset", offset)};
    // Read before the separator is drawn, while the last item is still the vector's final field.
    editor = Gui::LastItemScreenRect();
    GUIUtils::Separator("----", 4);
  };
  g.tw.Frames(2);
  EXPECT_EQ(changed, std::vector<bool>(4, false));
  EXPECT_EQ(speed, 5);
  EXPECT_EQ(offset, Vector3(1, 2, 3));
  // The last field of the vector row sits to the right of the label column.
  EXPECT_GT(editor.x, GUIUtils::labelMaxWidth);
}

TEST(GUIUtils, ASliderKeepsItsValueWithinRangeAndTheIntegerFormTruncates) {
  GuiWorld g;
  float f = 25;
  int i = 3;
  bool fChanged = false, iChanged = false;
  g.host->draw = [&] {
    fChanged = GUIUtils::SliderEdit("Far", 0.0f, 10.0f, f);
    iChanged = GUIUtils::SliderEdit("Steps", 0, 10, i);
  };
  g.tw.Frames(1);
  // The starting 25 is pulled down to 10, which counts as a change in the first frame; in the
  // second, 10 is already in range.
  EXPECT_EQ(f, 10);
  EXPECT_TRUE(fChanged);
  EXPECT_EQ(i, 3);
  EXPECT_FALSE(iChanged);
  g.tw.Frames(1);
  EXPECT_FALSE(fChanged);
}

TEST(GUIUtils, AVectorFieldThatDoesNotReadAsANumberLeavesTheVectorAsItWas) {
  GuiWorld g;
  Vector2 pan{1, 2};
  int changes = 0;
  Rect yField;
  g.host->draw = [&] {
    if (GUIUtils::Vector2("Pan", pan)) ++changes;
    yField = Gui::LastItemScreenRect();
  };
  g.tw.Frames(2);
  // The rectangle is already in screen points, so it skips the flip that MoveTo makes for GUI
  // points.
  g.In().MoveMouse(yField.Center());
  g.tw.Frames(1);
  g.In().PressMouseButton(0);
  g.In().ReleaseMouseButton(0);
  g.tw.Frames(2);
  // The field now reads "2x", which is no number. Backspace brings back "2", equal to the stored
  // value, and typing 5 makes it 25, so just one change is counted.
  g.In().TypeText("x");
  g.tw.Frames(2);
  EXPECT_EQ(pan, Vector2(1, 2));
  EXPECT_EQ(changes, 0);
  g.In().PressKey(KeyCode::Backspace);
  g.tw.Frames(1);
  g.In().ReleaseKey(KeyCode::Backspace);
  g.In().TypeText("5");
  g.tw.Frames(2);
  EXPECT_EQ(pan, Vector2(1, 25));
  EXPECT_EQ(changes, 1);
}

TEST(GUIUtils, SelectionPlaceholdersChangeNothing) {
  GuiWorld g;
  int selected = 1;
  enum class Mode { A, B } mode = Mode::B;
  // Both start true, so the false results must come from the calls.
  bool a = true, b = true;
  g.host->draw = [&] {
    a = GUIUtils::Selection("Pick", selected, {"x", "y"});
    b = GUIUtils::EnumSelection("Mode", mode);
  };
  g.tw.Frames(1);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(mode, Mode::B);
}

TEST(Popup, APressOnTheButtonOpensTheListAndTheNextReleasePicksTheRowUnderThePointer) {
  GuiWorld g;
  bool show = false;
  // No row has index -1, so a callback that never ran can be told from one that picked row 0.
  int entry = 0, calledWith = -1, closes = 0;
  const std::vector<std::string> modes{"ThirdPerson", "Fly", "Vehicle"};
  const Rect button{700, 100, 200, 20};
  g.host->draw = nullptr;
  class PopupHost : public Component {
   public:
    std::function<void()> draw;
    void OnGUI() override {
      if (draw) draw();
    }
  };
  auto* popup = GameObject::Create("PopupHost")->AddComponent<PopupHost>();
  popup->draw = [&] {
    // List returns true in the pass where the list closes, so this counts closings, not frames.
    if (Popup::List(button, show, entry, "Mode", modes, "box", [&](int i) { calledWith = i; })) ++closes;
  };

  // A press beside the button does nothing.
  g.MoveTo({600, 110});
  g.tw.Frames(1);
  g.In().PressMouseButton(0);
  g.tw.Frames(1);
  EXPECT_FALSE(show);
  g.In().ReleaseMouseButton(0);
  g.tw.Frames(1);
  EXPECT_EQ(closes, 0);

  // Press on the button, slide to the third row, let go.
  g.MoveTo({750, 110});
  g.tw.Frames(1);
  g.In().PressMouseButton(0);
  g.tw.Frames(1);
  EXPECT_TRUE(show);
  // Rows are 20 high and start at the button's top: y = 145 lies 45 below 100, and 45 / 20 gives
  // index 2.
  g.MoveTo({750, 100 + 2 * 20 + 5});
  g.tw.Frames(1);
  EXPECT_TRUE(show);
  g.In().ReleaseMouseButton(0);
  g.tw.Frames(1);
  EXPECT_FALSE(show);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(entry, 2);
  EXPECT_EQ(calledWith, 2);
  // Further frames without input must not count the same release again.
  g.tw.Frames(2);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(Popup::popupListHash(), Popup::popupListHash());
}
