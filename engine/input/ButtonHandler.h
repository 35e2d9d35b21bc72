#pragma once
// Presses and releases named virtual buttons on behalf of a UI control. Whatever it pressed it lets
// go when it is disabled, so a panel that switches off never leaves a button held.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Forward.h"

namespace Engine {

class ButtonHandler : public Component {
 public:
  std::string Name;  // the button SetDownState() and SetUpState() press and release

  void SetDownState() { SetDownState(Name); }
  void SetUpState() { SetUpState(Name); }
  void SetDownState(std::string_view name);
  void SetUpState(std::string_view name);

  void OnDisable() override;

 private:
  std::vector<std::string> pressed_;
};

}  // namespace Engine
