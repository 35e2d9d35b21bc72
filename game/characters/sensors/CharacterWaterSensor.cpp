/*
 * Works at two rates: the surface state is refreshed on each fixed step, while a timer built in
 * Awake runs DrowningCheck about every CheckPeriod. That check compares the watched entity's
 * height with the waterHeight kept by the base class.
 */
#include "game/characters/sensors/CharacterWaterSensor.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "game/characters/damage/HitEntity.h"

namespace Game::Character {

void CharacterWaterSensor::Awake() {
  WaterSensor::Awake();
  slowUpdateProc.emplace([this] { DrowningCheck(); }, CheckPeriod);
}

void CharacterWaterSensor::FixedUpdate() {
  CheckSurface();
  if (slowUpdateProc) slowUpdateProc->ProceedOnFixedUpdate();
}

void CharacterWaterSensor::Init(HitEntity* entity) {
  CheckSurface();
  currentHitEntity = entity;
}

void CharacterWaterSensor::DrowningCheck() {
  HitEntity* entity = currentHitEntity.Get();
  if (!entity) return;
  const float bodyHeight = entity->transform()->Position().y;
  // With water at 10 and the default depth of 1.6, a body at 8 is drowning (9.6 <= 10) and one at
  // 9 is not (10.6).
  if (bodyHeight + DepthForDrowning <= waterHeight) {
    if (CWS_DebugLog) Engine::Log::Info("{0}: drowning at {1:.2f}", Name(), waterHeight - DepthForDrowning);
    entity->Drowning(waterHeight - DepthForDrowning, 1);
  } else {
    entity->IsInWater = false;
  }
  if (Engine::ParticleSystem* splash = WaterEffect.Get()) {
    // Splashing starts at a depth of 0.2, well before the default drowning depth.
    if (bodyHeight + SplashDepth <= waterHeight) {
      splash->SetEmissionEnabled(true);
      const Engine::Vector3 here = transform()->Position();
      splash->transform()->SetPosition({here.x, waterHeight, here.z});
    } else {
      splash->SetEmissionEnabled(false);
    }
  }
}

}  // namespace Game::Character
