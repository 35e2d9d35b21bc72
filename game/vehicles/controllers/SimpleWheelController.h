#pragma once
// Puts a wheel's model where its wheel collider says, and lets an airborne wheel's radius grow a
// little so it finds the kerb again.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/foundation/timing/SlowUpdateProc.h"

namespace Engine {
class WheelCollider;
class Transform;
}  // namespace Engine

namespace Game::Vehicle {

class SimpleWheelController : public Engine::Component {
 public:
  static constexpr float kMaxRadiusFactor = 1.5f;
  static constexpr float kSlowUpdateSeconds = 0.1f;

  Engine::Ref<Engine::WheelCollider> Wheel;
  Engine::Ref<Engine::Transform> WheelModel;
  Engine::Ref<Engine::Transform> WheelPoint;
  bool IsBikeWheel = false;
  float maxWheelRadius = 0;
  float startWheelRadius = 0;

  void ResetWheelCollider();

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  void SlowUpdate();
  std::optional<GlobalComponent::SlowUpdateProc> slowUpdate;
};

}  // namespace Game::Vehicle
