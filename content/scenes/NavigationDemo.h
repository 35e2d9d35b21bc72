#pragma once
// Navigation in the game scene: the physics yard's static ground, wall and ramp are baked when the
// scene loads (read from the cache from the second run on), the yard's crates carve the mesh once
// they come to rest, and a demo agent patrols a loop round the ramp and the props.
#include <vector>

#include "engine/core/World.h"

namespace Content {

// Walks its agent from waypoint to waypoint, round and round.
class DemoPatrol : public Engine::Component {
 public:
  std::vector<Engine::Vector3> waypoints;  // world points
  int Reached() const { return reached_; }
  void Update() override;

 private:
  int next_ = 0;
  int reached_ = 0;
  bool heading_ = false;
};

// Adds the patrol and the crates' obstacles to the physics yard (by its root's name) of the scene
// being built, and makes sure the scene's mesh is baked at load.
void BuildNavigationDemo();

}  // namespace Content
