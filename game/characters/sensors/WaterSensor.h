#pragma once
// Counts the water volumes its object's trigger collider stands in and knows the water's surface
// height (a water volume's origin is its surface). The base of the character sensors.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/characters/sensors/SurfaceStatePack.h"

namespace Engine {
class Collider;
}

namespace Game::Character {

class WaterSensor : public Engine::Component {
 public:
  static constexpr float UnknownHeight = -1000;
  // The layer named "Water"; -1 until the first sensor wakes.
  static inline int WaterLayerNumber = -1;

  bool DebugLog = false;
  Engine::Ref<Engine::Collider> sensorCollider;
  float waterHeight = UnknownHeight;
  SurfaceStatePack currSurfaceStatePack;
  int waterTriggersCount = 0;
  Engine::Ref<Engine::Collider> lastEnteredTrigger;
  bool gameIsStarted = false;

  bool InWater() const { return currSurfaceStatePack.InWater; }
  bool AboveWater() const { return currSurfaceStatePack.AboveWater; }
  float CurrWaterSurfaceHeight() const { return waterHeight; }

  // The overridable steps, in slot order.
  void Awake() override;
  void Start() override;
  virtual void Init();
  virtual void Reset();
  void FixedUpdate() override;
  virtual void CheckSurface();

  void OnEnable() override;
  void OnTriggerEnter(Engine::Collider& other) override;
  void OnTriggerExit(Engine::Collider& other) override;
};

}  // namespace Game::Character
