#pragma once
// An agent of the navigation crowd: it plans a path on the mesh at once, steers along it around the
// other agents and, with updatePosition, moves its transform. The crowd steps after the frame step.
#include "engine/core/Component.h"
#include "engine/navigation/NavMesh.h"

namespace Engine {

class NavigationSystem;

enum class ObstacleAvoidanceType {
  NoObstacleAvoidance,
  LowQualityObstacleAvoidance,
  MedQualityObstacleAvoidance,
  GoodQualityObstacleAvoidance,
  HighQualityObstacleAvoidance
};

class NavMeshAgent : public Component {
 public:
  ~NavMeshAgent() override;

  // Settings; changes reach the crowd at its next step.
  float speed = 3.5f;
  float angularSpeed = 120;  // degrees per second
  float acceleration = 8;
  float stoppingDistance = 0;
  bool autoBraking = true;
  float radius = 0.5f;
  float height = 2;
  float baseOffset = 0;  // from the mesh to the transform's origin
  ObstacleAvoidanceType obstacleAvoidanceType = ObstacleAvoidanceType::HighQualityObstacleAvoidance;
  int avoidancePriority = 50;  // 0 most important .. 99; stored for content, the crowd treats all alike
  int areaMask = NavMesh::AllAreas;
  bool updatePosition = true;
  bool updateRotation = true;

  bool isOnNavMesh() const;
  bool isStopped() const { return stopped_; }
  void SetIsStopped(bool stopped);
  bool hasPath() const { return hasPath_; }
  bool pathPending() const { return false; }
  NavMeshPathStatus pathStatus() const { return pathStatus_; }
  Vector3 destination() const { return destination_; }
  // Along the path to the destination; 0 without a path.
  float remainingDistance() const;
  Vector3 steeringTarget() const;
  Vector3 desiredVelocity() const;
  Vector3 velocity() const;
  // The simulated position on the mesh (the transform's, less the base offset, with updatePosition).
  Vector3 nextPosition() const;
  NavMeshPath path() const;

  bool SetDestination(Vector3 target);
  bool CalculatePath(Vector3 target, NavMeshPath& path) const;
  bool SetPath(const NavMeshPath& path);
  void ResetPath();
  // Puts the agent at the nearest mesh point; false (and off the mesh) when there is none.
  bool Warp(Vector3 position);
  // Moves along the surface by offset, sliding along edges.
  void Move(Vector3 offset);
  // True when the path leaves the areas of the mask within maxDistance; hit is that point and the
  // area met there (or the point maxDistance along, and its area).
  bool SamplePathPosition(int mask, float maxDistance, NavMeshHit& hit) const;
  // Along the surface from the agent toward target: true when an edge stops it.
  bool Raycast(Vector3 target, NavMeshHit& hit) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class NavigationSystem;
  bool Follow(const NavMeshPath& path);
  float CurrentMaxSpeed() const;
  // The corners of the straight path from the agent along its corridor into `corners` (x, y, z
  // each); their count.
  int StraightCorners(float* corners, int maxCorners) const;
  NavigationSystem* system_ = nullptr;
  int index_ = -1;  // in the crowd; -1 off it
  bool stopped_ = false;
  bool hasPath_ = false;
  NavMeshPathStatus pathStatus_ = NavMeshPathStatus::PathInvalid;
  Vector3 destination_;
  Vector3 placed_;  // where the crowd last put the transform, to see moves by others
  bool arrived_ = false;
};

}  // namespace Engine
