#pragma once
// Editing rows for live parameter windows, and a drop-down list, on the immediate-mode GUI. Call
// them from an OnGUI hook, inside a window or area. Each row is a label followed by its editor and
// answers whether the player changed the value.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/Geometry.h"

namespace Game::Character::Utils {

class GUIUtils {
 public:
  // The label column of every row, in pixels.
  static inline float labelMaxWidth = 130;

  // A slider; the value is kept within [min, max].
  static bool SliderEdit(std::string_view label, float min, float max, float& value);
  // The slider's value truncated toward zero; the label takes only the room it needs.
  static bool SliderEdit(std::string_view label, int min, int max, int& value);
  static bool Toggle(std::string_view label, bool& value);
  static bool String(std::string_view label, std::string& input);
  // One text field per component; a text that is not a number leaves the vector as it was. A change
  // below 1e-10 in squared length is no change.
  static bool Vector2(std::string_view label, Engine::Vector2& input);
  static bool Vector3(std::string_view label, Engine::Vector3& input);
  // A full-width box of the given height.
  static void Separator(std::string_view label, float height);
  // Placeholders that draw nothing and change nothing.
  static bool Selection(std::string_view label, int& selected, const std::vector<std::string>& items);
  template <class E>
  static bool EnumSelection(std::string_view /*label*/, E& /*value*/) {
    return false;
  }
};

// The look of a GUI element by name. The engine GUI draws one look for now, so names are kept for
// the day it has more.
using GuiStyle = std::string_view;

class Popup {
 public:
  // The id every drop-down list is drawn under, taken once from the text "PopupList".
  static int popupListHash();

  // A drop-down at position (GUI pixels from the top-left). A press inside the button opens the
  // list, drawn over it with one 20-pixel row per entry, whose choice goes to listEntry. The next
  // release of a press closes the list, calls callBack with the entry and returns true.
  static bool List(Engine::Rect position, bool& showList, int& listEntry, std::string_view buttonContent,
                   const std::vector<std::string>& list, GuiStyle buttonStyle, GuiStyle boxStyle, GuiStyle listStyle,
                   const std::function<void(int)>& callBack);
  // With the looks "button" and "box".
  static bool List(Engine::Rect position, bool& showList, int& listEntry, std::string_view buttonContent,
                   const std::vector<std::string>& list, GuiStyle listStyle, const std::function<void(int)>& callBack);
};

}  // namespace Game::Character::Utils
