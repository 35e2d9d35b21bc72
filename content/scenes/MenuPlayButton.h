#pragma once
// The menu's Play button: a click asks for the play button's interstitial and loads the game scene.
#include <string>

#include "engine/core/Forward.h"

namespace Content {

class MenuPlayButton : public Engine::Component {
 public:
  std::string nextScene = "Game";

  void Awake() override;
  void OnDestroy() override;
  void Pressed();

 private:
  bool pressed_ = false;
};

}  // namespace Content
