#pragma once
// A minimal on-screen hold button for the demo scenes: it holds a named virtual button down while a
// finger is on it, and lets it go when the finger lifts or the button is switched off.
#include <string>

#include "engine/ui/EventSystem.h"

namespace Content {

class DemoButton : public Engine::Component, public Engine::IPointerDownHandler, public Engine::IPointerUpHandler {
 public:
  std::string buttonName;

  void OnPointerDown(Engine::PointerEventData& data) override;
  void OnPointerUp(Engine::PointerEventData& data) override;
  void OnDisable() override;
};

}  // namespace Content
