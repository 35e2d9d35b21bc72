#pragma once
// Owns one virtual axis for the on-screen buttons of a vehicle panel (the pedals): registered while
// enabled, written by SetAxis, removed (and so zeroed) when disabled.
#include <memory>
#include <string>

#include "engine/core/Forward.h"
#include "engine/input/VirtualInput.h"

namespace Game::UI {

class ControlButtonManager : public Engine::Component {
 public:
  std::string AxisName = "Vertical";
  std::shared_ptr<Engine::VirtualAxis> VirtualAxis;

  void SetAxis(float value);

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Game::UI
