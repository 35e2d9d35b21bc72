#include "content/scenes/MenuPlayButton.h"

#include "engine/core/Log.h"
#include "engine/ui/Selectable.h"
#include "game/ads/KovrinAdManager.h"

namespace Content {

using namespace Engine;

void MenuPlayButton::Awake() {
  if (auto* button = GetComponent<Button>()) button->onClick.Add([this] { Pressed(); }, this);
}

void MenuPlayButton::OnDestroy() {
  if (auto* button = GetComponent<Button>()) button->onClick.RemoveAll(this);
}

void MenuPlayButton::Pressed() {
  if (pressed_) return;  // a second tap while the scene loads changes nothing
  pressed_ = true;
  Log::Info("Menu: Play pressed");
  // As the menu hub will: an interstitial on the way into the game; it shows over the next scene.
  if (auto* front = Game::Ads::KovrinAdManager::Instance()) front->ShowInterstatialAd("inter_ad_play_Btn");
  SceneManager::LoadScene(nextScene);
}

}  // namespace Content
