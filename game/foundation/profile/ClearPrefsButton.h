#pragma once
// A button that deletes every stored preference when clicked.
#include "engine/core/Forward.h"

class ClearPrefsButton : public Engine::Component {
 public:
  // Deletes every key; the deletion reaches disk with the next save.
  void Click();

  // Wires Click to the button on the same object.
  void Awake() override;
  void OnDestroy() override;
};
