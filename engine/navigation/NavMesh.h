#pragma once
// The navigation mesh of the current world: areas and their costs, and the queries (nearest point,
// paths, rays along the surface, nearest edge). The mesh is baked from the loaded scenes when a
// scene loads (NavigationSystem); without one every query answers "not found".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/Vector.h"

namespace Engine {

inline constexpr int kNavMeshAreaCount = 32;

// A point found on (or at the edge of) the mesh.
struct NavMeshHit {
  Vector3 position;
  Vector3 normal;
  float distance = 0;
  int mask = 0;  // the area's bit (1 << area); 0 when nothing was found
  bool hit = false;
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

// A path as corner points from start to end. Partial paths end at the point nearest the target.
class NavMeshPath {
 public:
  const std::vector<Vector3>& corners() const { return corners_; }
  NavMeshPathStatus status() const { return status_; }
  void ClearCorners();
  // The length along the corners.
  float Length() const;

 private:
  friend class NavMesh;
  friend class NavMeshAgent;
  std::vector<Vector3> corners_;
  NavMeshPathStatus status_ = NavMeshPathStatus::PathInvalid;
  // The polygons the path crosses and its ends on the mesh, so an agent can follow it as it is.
  std::vector<std::uint32_t> polys_;
  Vector3 start_, end_;
};

class NavMesh {
 public:
  static constexpr int AllAreas = -1;

  // The area's index (0..31), or -1 for an unknown name. "Walkable" 0, "Not Walkable" 1, "Jump" 2,
  // then the project's areas from the bake settings.
  static int GetAreaFromName(std::string_view name);
  static std::string GetAreaName(int area);
  // Path cost per metre of an area, at least 1. A refused value keeps the old one.
  static void SetAreaCost(int area, float cost);
  static float GetAreaCost(int area);

  // The nearest mesh point within maxDistance of point, on the areas of the mask.
  static bool SamplePosition(Vector3 point, NavMeshHit& hit, float maxDistance, int areaMask);
  // True when a path of some kind was found (complete or partial); the path holds the result.
  static bool CalculatePath(Vector3 from, Vector3 to, int areaMask, NavMeshPath& path);
  // Along the surface from from toward to: true when an edge stops it (hit at the edge).
  static bool Raycast(Vector3 from, Vector3 to, NavMeshHit& hit, int areaMask);
  // The nearest boundary edge to a point on the mesh.
  static bool FindClosestEdge(Vector3 point, NavMeshHit& hit, int areaMask);
};

}  // namespace Engine
