#include "game/vehicles/standins/VehicleStandIns.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/characters/damage/HitEntity.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/vehicles/DrivableVehicle.h"

namespace Game::Vehicle {

bool DummyDriver::HaveDriver() const { return GetComponentInParent<DrivableVehicle>(true) != nullptr; }

void DummyDriver::DropRagdoll(Engine::Component*, Engine::Vector3, bool, bool onWater, float waterDepth) {
  Engine::Log::Debug("DummyDriver: '{0}' drops out{1}", Name(),
                     onWater ? Engine::Log::Format(" into water at {0:.1f}", waterDepth) : std::string());
  transform()->SetParent(nullptr);
}

void DummyDriver::InitOutOfVehicle(bool force, Character::HitEntity* disturber, bool isReplaceOnRagdoll) {
  DrivableVehicle* vehicle = GetComponentInParent<DrivableVehicle>(true);
  if (!vehicle) return;
  Engine::Log::Debug("DummyDriver: '{0}' is thrown out of '{1}'{2}{3}{4}", Name(), vehicle->gameObject()->Name(),
                     force ? " by force" : "", disturber ? Engine::Log::Format(" by '{0}'", disturber->Name()) : "",
                     isReplaceOnRagdoll ? " as a ragdoll" : "");
  const Engine::Vector3 door = vehicle->GetExitPosition(false);
  transform()->SetParent(nullptr);
  transform()->SetPosition(door);
  if (vehicle->DummyDriver.Get() == this) vehicle->DummyDriver.Reset();
}

void TrafficDriver::DestroyVehicle() {
  auto* vehicle = GetComponentInParent<DrivableVehicle>(true);
  Engine::GameObject* root = vehicle ? vehicle->gameObject() : gameObject();
  if (!GlobalComponent::PoolManager::Instance().ReturnToPool(root)) Engine::Destroy(root);
}

}  // namespace Game::Vehicle
