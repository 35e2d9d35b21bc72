#pragma once
// Small props that the placeholder scenes lend from the pool.
#include "engine/core/Forward.h"
#include "game/foundation/pool/IInitable.h"

namespace Content {

inline constexpr const char* kCrateTemplate = "Crate";

// Counts how often its object has been lent, and spins while it is out.
class PooledProp : public Engine::Component, public Game::GlobalComponent::IInitable {
 public:
  int lendings = 0;
  float degreesPerSecond = 0;
  void Init() override;
  void DeInit() override;
  void Update() override;
};

void RegisterProps(Engine::World& world);

}  // namespace Content
