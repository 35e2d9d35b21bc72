#pragma once
// A box or a capsule that carves a hole in the navigation mesh while it is enabled. Carving
// rebuilds the touched tiles within the navigation system's per-frame budget.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/math/Vector.h"

namespace Engine {

enum class NavMeshObstacleShape { Capsule, Box };

class NavMeshObstacle : public Component {
 public:
  NavMeshObstacleShape shape = NavMeshObstacleShape::Box;
  Vector3 center;         // in the transform's frame
  Vector3 size{1, 1, 1};  // box
  float radius = 0.5f;    // capsule
  float height = 2.0f;    // capsule
  bool carving = false;
  // Carve only after standing still for carvingTimeToStationary; a moving obstacle lifts its hole.
  bool carveOnlyStationary = true;
  float carvingTimeToStationary = 0.5f;
  // How far it moves before the hole is carved again, m.
  float carvingMoveThreshold = 0.1f;

  // Whether a hole is in the mesh (or queued to be).
  bool IsCarving() const { return carved_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class NavigationSystem;
  std::uint32_t ref_ = 0;  // the tile cache obstacle
  bool carved_ = false;
  bool placed_ = false;
  Vector3 carvedAt_;
  Vector3 lastPosition_;
  float stillSince_ = 0;
};

}  // namespace Engine
