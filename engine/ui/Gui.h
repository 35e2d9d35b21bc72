#pragma once
// The immediate-mode GUI of debug, demo and parameter windows, on Dear ImGui. Each frame, in the
// render phase, the GUI system starts an ImGui frame fed from this frame's input, calls every live
// component's OnGUI hook (World::CallGuiHooks), and ends the frame. Without a window nothing is
// drawn, but widgets answer as they would, so tools can be tested headless; the desktop window draws
// DrawData() later. Calls to Gui outside an OnGUI hook do nothing and return false.
//
// GUI rectangles are pixels from the top-left corner of the screen, as windows are laid out; labels
// double as widget ids, and "##" starts a part of the label that is only an id ("Speed##2").
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"
#include "engine/core/math/Geometry.h"

struct ImGuiContext;
struct ImDrawData;

namespace Engine {

class GuiSystem : public WorldSystem {
 public:
  explicit GuiSystem(World& world);
  ~GuiSystem() override;
  GuiSystem(const GuiSystem&) = delete;
  GuiSystem& operator=(const GuiSystem&) = delete;

  void Render() override;
  // True while the OnGUI hooks run.
  bool InFrame() const { return inFrame_; }
  // The last frame's draw lists, for a backend that draws them.
  const ImDrawData* DrawData() const;
  ImGuiContext* Context() const { return context_; }

 private:
  World& world_;
  ImGuiContext* context_ = nullptr;
  bool inFrame_ = false;
};

class Gui {
 public:
  // A window at the given place and size. Call EndWindow whatever this returns; the contents show
  // only when it returns true.
  static bool BeginWindow(std::string_view title, Rect area);
  static void EndWindow();
  // A borderless, untitled region at a fixed place, for widgets laid over the screen (drop-down
  // lists, on-screen labels). Call EndArea whatever this returns.
  static bool BeginArea(std::string_view id, Rect area);
  static void EndArea();

  static void Label(std::string_view text);
  // A framed box with a text, of the given size (0 takes the room there is).
  static void Box(std::string_view text, Vector2 size = {});
  // True in the frame the button is clicked.
  static bool Button(std::string_view text);
  // These edit the value in place and return true when the player changed it.
  static bool Toggle(std::string_view label, bool& value);
  static bool Slider(std::string_view label, float& value, float min, float max);
  static bool SliderInt(std::string_view label, int& value, int min, int max);
  static bool TextField(std::string_view label, std::string& text);
  // Buttons in rows of `columns`, one of them selected.
  static bool SelectionGrid(std::string_view id, int& selected, const std::vector<std::string>& items, int columns);

  // The next widget on the line of the last one; a positive offset starts it that many pixels from
  // the left of the window's content, so rows of labels and editors line up.
  static void SameLine(float offsetFromStart = 0);
  static void Space(float pixels);
  // The width of the next widget's editor, in pixels, and the room left on the current line.
  static void SetNextItemWidth(float pixels);
  static float AvailableWidth();
  // A scrolled region of the given size; call EndScrollView whatever this returns.
  static bool BeginScrollView(std::string_view id, Vector2 size);
  static void EndScrollView();

  // The last widget's rectangle in screen coordinates (pixels, origin bottom-left, as input uses).
  static Rect LastItemScreenRect();
  // Whether Gui calls take effect now (inside the GUI system's frame).
  static bool Active();
};

}  // namespace Engine
