#pragma once
// A humanoid in the physics yard: a Human on the movement and animation controller, walked up and
// down one side of the yard car's lap by a demo driver, so that the car knocks it down and it
// stands up again; and a monitor that logs every character's movement state.
#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/math/Vector.h"
#include "game/characters/movement/AnimState.h"

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

namespace Content {

// Demo only, until the city's pedestrians walk by themselves: walks its Human between waypoints
// through AnimationController::Move, and steps into the way of the hazard when it comes near.
class DemoHumanDriver : public Engine::Component {
 public:
  std::vector<Engine::Vector3> waypoints;  // world positions
  float arriveDistance = 1;
  Engine::Ref<Engine::Transform> hazard;
  float stepInRange = 12;

  void Start() override;
  void FixedUpdate() override;

 private:
  std::size_t next_ = 0;
  bool steppingIn_ = false;
};

// Logs each character's AnimState change at debug level.
class AnimStateMonitor : public Engine::Component {
 public:
  void Update() override;

 private:
  std::map<int, Game::Character::CharacterController::AnimState> shown_;
};

// The humanoid on the side of the car's lap; the car's body counts as a big dynamic one.
void BuildYardHumanoid(Engine::Transform* yard, Engine::GameObject* car);

}  // namespace Content
