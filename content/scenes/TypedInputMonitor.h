#pragma once
// Logs the Move input (which the camera manager refreshes each frame step) at debug level whenever it has moved on by a
// noticeable step.
#include "engine/core/World.h"

namespace Content {

class TypedInputMonitor : public Engine::Component {
 public:
  float logStep = 0.05f;  // how far Move must move before it is logged again

  void Update() override;

 private:
  Engine::Vector2 logged_;
};

}  // namespace Content
