/*
 * Registers the scene's UI hub while it lives; Instance can return null, so callers must check.
 */
#include "game/ui/UIGame.h"

#include "engine/core/Singleton.h"

namespace Game::UI {

namespace {
using Registry = Engine::SceneSingleton<UIGame>;
}

UIGame* UIGame::Instance() { return Registry::Find(); }

void UIGame::Awake() { Registry::Register(this); }
void UIGame::OnDestroy() { Registry::Unregister(this); }

}  // namespace Game::UI
