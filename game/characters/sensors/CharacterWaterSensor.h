#pragma once
// The water sensor of ragdolls and non-player characters: turns deep water into drowning of the
// watched body, and keeps a splash at the surface while the body is in the water.
#include <optional>

#include "engine/core/Object.h"
#include "game/characters/sensors/WaterSensor.h"
#include "game/foundation/timing/SlowUpdateProc.h"

namespace Engine {
class ParticleSystem;
}

namespace Game::Character {

class HitEntity;

class CharacterWaterSensor : public WaterSensor {
 public:
  static constexpr float CheckPeriod = 0.25f;
  static constexpr float SplashDepth = 0.2f;

  bool CWS_DebugLog = false;
  Engine::Ref<Engine::ParticleSystem> WaterEffect;
  float DepthForDrowning = 1.6f;
  Engine::Ref<HitEntity> currentHitEntity;

  void Awake() override;
  void FixedUpdate() override;
  using WaterSensor::Init;
  // Checks the surface, then watches the entity.
  void Init(HitEntity* entity);

 private:
  void DrowningCheck();

  std::optional<GlobalComponent::SlowUpdateProc> slowUpdateProc;
};

}  // namespace Game::Character
