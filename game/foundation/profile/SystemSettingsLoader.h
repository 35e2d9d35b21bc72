#pragma once
// Reads the stored system settings when its scene starts and applies those the engine has: the
// quality level and the main camera's far clip. It stands in until the quality and sound managers
// take the settings over.
#include "engine/core/Forward.h"

namespace Game::GlobalComponent {

class SystemSettingsLoader : public Engine::Component {
 public:
  void Start() override;
};

}  // namespace Game::GlobalComponent
