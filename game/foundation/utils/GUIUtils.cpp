/*
 * Draws label-and-editor rows and a drop-down list anew on each call, with the edited values held
 * by the caller. A row draws its label, hands the value to an editor under an id made from that
 * label, and compares the outcome with the value it started from. The list keeps its open flag and
 * its choice in the caller's variables as well, reads the pointer itself and reports on release.
 */
#include "game/foundation/utils/GUIUtils.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/Gui.h"

namespace Game::Character::Utils {

using Engine::Gui;

namespace {

// The editor beside a row's label carries only an id, so two rows may share a label text.
std::string EditorId(std::string_view label, std::string_view part = {}) {
  std::string id = "##";
  id += label;
  id += part;
  return id;
}

void RowLabel(std::string_view label) {
  Gui::Label(label);
  Gui::SameLine(GUIUtils::labelMaxWidth);
}

// A whole number text, spaces around allowed; nothing else counts.
bool ParseFloat(const std::string& text, float& out) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
  // from_chars accepts no leading plus, so it is skipped here and "+1.5" reads as 1.5.
  if (begin < end && *begin == '+') ++begin;
  float value = 0;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // The parse must reach the end of the text, so "1.5x" fails although 1.5 was read; "inf" and
  // "nan" do parse and are turned away by the last test.
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return false;
  out = value;
  return true;
}

std::string FloatText(float v) {
  char buffer[32];
  // Without a format, to_chars writes the shortest text that reads back as the same float, so
  // redrawing a field does not alter its value.
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
}

constexpr float kFieldGap = 8;

template <int N, class V>
bool VectorRow(std::string_view label, V& input) {
  static const char* const kParts[] = {"x", "y", "z"};
  RowLabel(label);
  // Edits gather in a copy, so the test below sees the whole change at once and the caller's
  // vector moves only when it passes.
  V edited = input;
  // The gaps come off before the split: 316 free pixels and N = 3 give (316 - 16) / 3 = 100 each.
  // The floor of 1 keeps the width positive in a narrow window.
  const float width = std::max(1.0f, (Gui::AvailableWidth() - kFieldGap * (N - 1)) / N);
  for (int i = 0; i < N; ++i) {
    if (i > 0) Gui::SameLine();
    Gui::SetNextItemWidth(width);
    std::string text = FloatText(input[i]);
    if (Gui::TextField(EditorId(label, kParts[i]), text)) {
      float parsed = 0;
      if (ParseFloat(text, parsed)) edited[i] = parsed;
    }
  }
  // In one component alone, a step of 0.001 gives 1e-6 and is taken; a step of 0.000001 gives
  // 1e-12 and is dropped.
  const bool changed = (edited - input).SqrMagnitude() >= 1e-10f;
  if (changed) input = edited;
  return changed;
}

// The pointer in GUI pixels (from the top-left): the mouse, or on a phone the first finger.
struct GuiPointer {
  Engine::Vector2 position;
  bool pressed = false;
  bool released = false;
};

GuiPointer ReadPointer() {
  GuiPointer p;
  Engine::Vector2 screen;
  if (Engine::Input::MousePresent()) {
    screen = Engine::Input::MousePosition();
    p.pressed = Engine::Input::GetMouseButtonDown(0);
    p.released = Engine::Input::GetMouseButtonUp(0);
  } else if (Engine::Input::TouchCount() > 0) {
    Engine::Touch t = Engine::Input::GetTouch(0);
    screen = t.position;
    p.pressed = t.phase == Engine::TouchPhase::Began;
    // A cancelled touch counts as a release, so it still closes an open list.
    p.released = t.phase == Engine::TouchPhase::Ended || t.phase == Engine::TouchPhase::Canceled;
  }
  // Flips y to count from the top: on a screen 1080 pixels high, a pointer at y = 1000 lands at
  // 80.
  p.position = {screen.x, static_cast<float>(Engine::Screen::Height()) - screen.y};
  return p;
}

constexpr float kRowHeight = 20;

// The right and bottom edges are left out, so a point on the border of two adjoining rectangles
// belongs to one of them.
bool InGuiRect(const Engine::Rect& r, Engine::Vector2 p) {
  return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

}  // namespace

bool GUIUtils::SliderEdit(std::string_view label, float min, float max, float& value) {
  RowLabel(label);
  const float old = value;
  float v = value;
  Gui::Slider(EditorId(label), v, min, max);
  // Clamped even when the slider was not touched, so a value that arrives outside the range is
  // pulled in and reported as a change.
  value = v < min ? min : (v > max ? max : v);
  return value != old;
}

bool GUIUtils::SliderEdit(std::string_view label, int min, int max, int& value) {
  Gui::Label(label);
  Gui::SameLine();
  const int old = value;
  float v = static_cast<float>(value);
  Gui::Slider(EditorId(label), v, static_cast<float>(min), static_cast<float>(max));
  value = static_cast<int>(std::trunc(v));
  return value != old;
}

bool GUIUtils::Toggle(std::string_view label, bool& value) {
  RowLabel(label);
  const bool old = value;
  Gui::Toggle(EditorId(label), value);
  return value != old;
}

bool GUIUtils::String(std::string_view label, std::string& input) {
  RowLabel(label);
  const std::string old = input;
  Gui::TextField(EditorId(label), input);
  return input != old;
}

bool GUIUtils::Vector2(std::string_view label, Engine::Vector2& input) { return VectorRow<2>(label, input); }

bool GUIUtils::Vector3(std::string_view label, Engine::Vector3& input) { return VectorRow<3>(label, input); }

void GUIUtils::Separator(std::string_view label, float height) { Gui::Box(label, {0, height}); }

bool GUIUtils::Selection(std::string_view, int&, const std::vector<std::string>&) { return false; }

int Popup::popupListHash() {
  static const int hash = static_cast<int>(std::hash<std::string_view>{}("PopupList"));
  return hash;
}

bool Popup::List(Engine::Rect position, bool& showList, int& listEntry, std::string_view buttonContent,
                 const std::vector<std::string>& list, GuiStyle /*buttonStyle*/, GuiStyle /*boxStyle*/,
                 GuiStyle /*listStyle*/, const std::function<void(int)>& callBack) {
  const GuiPointer pointer = ReadPointer();
  bool done = false;
  // The press is tested first: when press and release fall in one frame, the list opens and waits
  // for a later release.
  if (pointer.pressed && InGuiRect(position, pointer.position))
    showList = true;
  else if (pointer.released && showList)
    done = true;

  // The position is part of the id, so lists at different places stay apart, and a list that moves
  // gets a new id.
  const std::string id =
      "##" + std::to_string(popupListHash()) + "_" + std::to_string(position.x) + "_" + std::to_string(position.y);
  if (Gui::BeginArea(id, position)) Gui::Label(buttonContent);
  Gui::EndArea();
  if (showList) {
    // The list starts at the button's own top, so its first row covers the button. An empty list
    // has no height, and a release then picks nothing.
    const Engine::Rect listRect{position.x, position.y, position.width, kRowHeight * static_cast<float>(list.size())};
    if (Gui::BeginArea(id + "list", listRect)) Gui::SelectionGrid(id + "grid", listEntry, list, 1);
    Gui::EndArea();
    // The press opened the list and the finger slid to an entry: the release over a row picks it.
    if (done && InGuiRect(listRect, pointer.position))
      listEntry = static_cast<int>((pointer.position.y - listRect.y) / kRowHeight);
  }
  if (done) {
    // Cleared before the callback, which may therefore open the list again. A release outside the
    // rows gets here too and passes whatever listEntry holds.
    showList = false;
    if (callBack) callBack(listEntry);
  }
  return done;
}

bool Popup::List(Engine::Rect position, bool& showList, int& listEntry, std::string_view buttonContent,
                 const std::vector<std::string>& list, GuiStyle listStyle, const std::function<void(int)>& callBack) {
  return List(position, showList, listEntry, buttonContent, list, "button", "box", listStyle, callBack);
}

}  // namespace Game::Character::Utils
