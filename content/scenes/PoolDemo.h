#pragma once
// Lends crates from the pool now and then and gives them back, so that a headless run exercises
// the pool and the main-thread queue.
#include "engine/core/Forward.h"

namespace Content {

class PoolDemo : public Engine::Component {
 public:
  float dropEvery = 1;
  float keepFor = 3;
  float radius = 8;
  void Start() override;

 private:
  void Drop();
  int drops_ = 0;
};

}  // namespace Content
