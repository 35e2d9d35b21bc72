#pragma once
// Stand-in for the in-game HUD panel at "UI/Canvas/Game/Hud" until the HUD lands: it holds the
// widgets built so far, the danger banner among them.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Game::UI {

class DangerIndicator;

class Hud : public Engine::Component {
 public:
  Engine::Ref<DangerIndicator> dangerIndicator;
};

}  // namespace Game::UI
