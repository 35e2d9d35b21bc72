#pragma once
// Shows the MREC while its panel is visible, with scene-set events on show and hide.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Game::Ads {

class EnablePanelActivation : public Engine::Component {
 public:
  Engine::Event<> enableEvent;
  Engine::Event<> disableEvent;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Game::Ads
