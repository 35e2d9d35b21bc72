/*
 * Shows and hides the danger banner by toggling the object that carries its text. The isActive
 * flag guards both directions, so repeated calls change nothing, and a banner without a text still
 * keeps its state.
 */
#include "game/ui/hud/DangerIndicator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/ui/Graphic.h"

namespace Game::UI {

namespace {
using Registry = Engine::SceneSingleton<DangerIndicator>;

Engine::GameObject* Shown(DangerIndicator& banner) {
  Engine::Text* t = banner.text.Get();
  return t ? t->gameObject() : nullptr;
}
}  // namespace

DangerIndicator* DangerIndicator::Instance() { return Registry::Find(); }

void DangerIndicator::Activate(const std::string& message) {
  // The first message wins: a different one sent while the banner shows is dropped until
  // Deactivate has run.
  if (isActive) return;
  if (Engine::Text* t = text.Get()) t->text = message;
  if (Engine::GameObject* go = Shown(*this)) go->SetActive(true);
  isActive = true;
  Engine::Log::Info("Danger: {0}", message);
}

void DangerIndicator::Deactivate() {
  if (!isActive) return;
  if (Engine::GameObject* go = Shown(*this)) go->SetActive(false);
  isActive = false;
}

void DangerIndicator::Awake() { Registry::Register(this); }
void DangerIndicator::OnDestroy() { Registry::Unregister(this); }

}  // namespace Game::UI
