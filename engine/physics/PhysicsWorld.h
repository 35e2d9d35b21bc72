#pragma once
// The physics of one world: one step of exactly the fixed length per engine fixed step, then the
// contact and trigger callbacks. Bullet works inside; nothing of it shows here.
#include <cstdint>
#include <memory>

#include "engine/core/World.h"
#include "engine/physics/PhysicsTypes.h"

namespace Engine {

namespace detail {
struct WorldImpl;
}

class PhysicsWorld final : public WorldSystem {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;

  // Per fixed step: transforms into the simulation, wheels, forces, one step, poses back out,
  // joint breaks, then contact and trigger callbacks.
  void FixedStep(float dt) override;
  void OnSceneUnloaded(Scene& scene) override;
  // Velocities, sleep states and the contact set, so diverging runs show.
  std::uint64_t StateHash() const override;

  Vector3 Gravity() const;
  void SetGravity(Vector3 gravity);
  bool QueriesHitTriggers() const;
  void SetQueriesHitTriggers(bool on);
  bool AutoSyncTransforms() const;
  void SetAutoSyncTransforms(bool on);
  // Brings transforms moved by code into the simulation now, rather than at the next step.
  void SyncTransforms();

  void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
  bool GetIgnoreLayerCollision(int layer1, int layer2) const;
  // The layers a layer touches.
  LayerMask LayerCollisionMask(int layer) const;
  void IgnoreCollision(Collider& a, Collider& b, bool ignore);
  bool GetIgnoreCollision(const Collider& a, const Collider& b) const;

  std::int64_t StepCount() const;
  std::size_t BodyCount() const;
  std::size_t ColliderCount() const;
  // Pairs touching after the last step (collisions and triggers).
  std::size_t ContactPairCount() const;

 private:
  friend struct detail::PhysicsAccess;
  std::unique_ptr<detail::WorldImpl> impl_;
};

}  // namespace Engine
