#pragma once
// Stand-in for the HUD's danger banner until the HUD lands: a text shown over the game while a
// danger lasts.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class Text;
}

namespace Game::UI {

class DangerIndicator : public Engine::Component {
 public:
  // The registered banner, else the first in the scene, else null.
  static DangerIndicator* Instance();

  // The banner's text; its object is what is shown and hidden.
  Engine::Ref<Engine::Text> text;
  bool isActive = false;

  // Shows the text unless the banner already shows.
  void Activate(const std::string& message);
  void Deactivate();

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Game::UI
