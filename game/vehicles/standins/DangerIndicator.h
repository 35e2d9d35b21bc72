#pragma once
// Stand-in until the HUD danger banner lands: the banner's text, logged when it shows.
#include <string>

namespace Game::UI {

class DangerIndicator {
 public:
  static void Activate(const std::string& text);
  static void Deactivate();
  // The text shown, empty while hidden.
  static const std::string& Shown();
};

}  // namespace Game::UI
