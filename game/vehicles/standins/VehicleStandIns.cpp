#include "game/vehicles/standins/VehicleStandIns.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/vehicles/DrivableVehicle.h"

namespace Game::Vehicle {

void DummyDriver::DropRagdoll(Engine::Component*, Engine::Vector3, bool, bool onWater, float waterDepth) {
  Engine::Log::Debug("DummyDriver: '{0}' drops out{1}", Name(),
                     onWater ? Engine::Log::Format(" into water at {0:.1f}", waterDepth) : std::string());
  transform()->SetParent(nullptr);
}

void TrafficDriver::DestroyVehicle() {
  auto* vehicle = GetComponentInParent<DrivableVehicle>(true);
  Engine::GameObject* root = vehicle ? vehicle->gameObject() : gameObject();
  if (!GlobalComponent::PoolManager::Instance().ReturnToPool(root)) Engine::Destroy(root);
}

}  // namespace Game::Vehicle
