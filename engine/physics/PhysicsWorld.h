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

  // Static colliders that stand still are merged per cell of a square grid on the ground (x and z,
  // cells of `size` metres from `origin`), per layer and per trigger flag, into one simulation
  // object each, so the per-step work over the world's objects runs over cells, not colliders.
  // Queries and callbacks still name each collider. One that moves becomes an object of its own.
  // A size of 0 keeps every static collider apart. The default is 100 m from the world's origin.
  float StaticCellSize() const;
  void SetStaticCells(float size, Vector3 origin = {});

  std::int64_t StepCount() const;
  std::size_t BodyCount() const;
  std::size_t ColliderCount() const;
  // Pairs touching after the last step (collisions and triggers).
  std::size_t ContactPairCount() const;
  // Objects the simulation passes over each step: bodies, triggers riding on them, static colliders
  // of their own and the cells of merged ones.
  std::size_t SimulationObjectCount() const;

 private:
  friend struct detail::PhysicsAccess;
  std::unique_ptr<detail::WorldImpl> impl_;
};

}  // namespace Engine
