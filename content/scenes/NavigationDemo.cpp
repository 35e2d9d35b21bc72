/*
 * Gives the yard's crates carving obstacles and sends one agent round four waypoints.
 * BuildNavigationDemo only sets the objects up; DemoPatrol::Update then does the steering, waiting
 * while a path is under way, counting the arrival and asking the agent for the next point.
 */
#include "content/scenes/NavigationDemo.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/NavigationSystem.h"

namespace Content {

using namespace Engine;

void DemoPatrol::Update() {
  auto* agent = GetComponent<NavMeshAgent>();
  if (!agent || waypoints.empty() || !agent->isOnNavMesh()) return;
  // With the stopping distance of 0.5 set below, the waypoint counts as reached from 0.8 on.
  if (heading_ && agent->hasPath() && agent->remainingDistance() > agent->stoppingDistance + 0.3f) return;
  if (heading_) {
    ++reached_;
    Log::Debug("Patrol: at waypoint {0}", next_);
    next_ = (next_ + 1) % static_cast<int>(waypoints.size());
  }
  heading_ = agent->SetDestination(waypoints[static_cast<std::size_t>(next_)]);
  // A refused destination is skipped and the next one tried on a later update; heading_ is false,
  // so it does not count as reached.
  if (!heading_) next_ = (next_ + 1) % static_cast<int>(waypoints.size());
}

void BuildNavigationDemo() {
  World::Require().GetSystem<NavigationSystem>();
  GameObject* yard = GameObject::Find("PhysicsYard");
  if (!yard) {
    Log::Warning("Navigation demo: no PhysicsYard in the scene; no patrol");
    return;
  }
  Transform* root = yard->transform();
  for (int i = 0; i < root->ChildCount(); ++i) {
    GameObject* prop = root->GetChild(i)->gameObject();
    // Searching from position 0 only makes this a prefix test.
    if (prop->Name().rfind("YardCrate", 0) != 0) continue;
    auto* o = prop->AddComponent<NavMeshObstacle>();
    o->size = {0.8f, 0.8f, 0.8f};
    o->carving = true;
    o->carveOnlyStationary = true;
  }
  // A loop round the ramp and the props, clear of the car's laps, passing the end of the wall.
  GameObject* guard = GameObject::Create("PatrolAgent", root);
  guard->transform()->SetLocalPosition({-17, 0, 20});
  auto* agent = guard->AddComponent<NavMeshAgent>();
  agent->speed = 2.5f;
  agent->radius = 0.4f;
  agent->height = 1.8f;
  agent->stoppingDistance = 0.5f;
  auto* patrol = guard->AddComponent<DemoPatrol>();
  // The first point is the agent's own start, so the first real leg leads to (-17, 0, 33).
  for (Vector3 local : {Vector3{-17, 0, 20}, Vector3{-17, 0, 33}, Vector3{-33, 0, 33}, Vector3{-33, 0, 16}})
    patrol->waypoints.push_back(root->TransformPoint(local));
}

}  // namespace Content
