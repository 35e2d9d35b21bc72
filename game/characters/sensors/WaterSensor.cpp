/*
 * Trigger events keep the count and the last entered volume's height, and CheckSurface turns the
 * count into the InWater flag on the next fixed step. Entering volumes A and B gives 2; leaving A
 * gives 1, so the flag holds until B is left too.
 */
#include "game/characters/sensors/WaterSensor.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/foundation/managers/GameManager.h"

namespace Game::Character {

namespace {
bool IsWater(const Engine::Collider& c) { return c.gameObject()->Layer() == WaterSensor::WaterLayerNumber; }
}  // namespace

void WaterSensor::Awake() {
  // The number is shared by all sensors, so the lookup is skipped once one has found it.
  if (WaterLayerNumber == -1) WaterLayerNumber = Engine::Layers::NameToLayer("Water");
  waterHeight = UnknownHeight;
  if (!sensorCollider) sensorCollider = GetComponent<Engine::Collider>();
}

void WaterSensor::Start() { gameIsStarted = true; }

void WaterSensor::Init() { CheckSurface(); }

void WaterSensor::Reset() {
  // Without this, entering the same volume again would be ignored as a repeat and the count would
  // stay 0.
  lastEnteredTrigger.Reset();
  waterHeight = UnknownHeight;
  waterTriggersCount = 0;
  currSurfaceStatePack.SetTypePack(false, false, false);
}

void WaterSensor::FixedUpdate() { CheckSurface(); }

void WaterSensor::CheckSurface() { currSurfaceStatePack.InWater = waterTriggersCount > 0; }

void WaterSensor::OnEnable() {
  if (DebugLog && Managers::GameManager::ShowDebugs) Engine::Log::Info("Water sensor woke up.");
}

void WaterSensor::OnTriggerEnter(Engine::Collider& other) {
  if (!IsWater(other) || lastEnteredTrigger == &other) return;
  waterHeight = other.transform()->Position().y;
  ++waterTriggersCount;
  lastEnteredTrigger = &other;
  if (DebugLog) Engine::Log::Info("Entered the trigger: {0} {1}", waterTriggersCount, other.Name());
}

void WaterSensor::OnTriggerExit(Engine::Collider& other) {
  if (!IsWater(other)) return;
  if (lastEnteredTrigger == &other) lastEnteredTrigger.Reset();
  // An exit can still arrive for a volume counted before Reset, so the count stops at zero.
  if (waterTriggersCount > 0) --waterTriggersCount;
  if (DebugLog && Managers::GameManager::ShowDebugs) Engine::Log::Info("Left the trigger: {0}", waterTriggersCount);
}

}  // namespace Game::Character
