#pragma once
// Lets a virtual button press click a UI button: each frame the named button goes down, the UI
// button on this object is clicked.
#include <string>

#include "engine/core/Forward.h"
#include "engine/ui/Selectable.h"

namespace Game::UI {

class InputButton : public Engine::Component {
 public:
  std::string InputButtonName;

  void Update() override;

 private:
  Engine::Ref<Engine::Button> button;
};

}  // namespace Game::UI
