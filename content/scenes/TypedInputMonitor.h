#pragma once
// Refreshes the typed inputs once per frame, as the camera manager does in a full game scene, and
// logs the Move input at debug level whenever it has moved on by a noticeable step.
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
