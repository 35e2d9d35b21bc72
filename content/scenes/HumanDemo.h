#pragma once
// A humanoid in the physics yard: a Human on the movement and animation controller, walked up and
// down one side of the yard car's lap by a demo driver, so that the car knocks it down and it
// stands up again; and a monitor that logs every character's movement state.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/math/Vector.h"
#include "game/characters/movement/AnimState.h"

class AnimationController;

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

// Logs each character's AnimState change at debug level. It looks for the characters once, when it
// starts (the scene builds them all), and keeps them; one on an inactive object is passed over.
class AnimStateMonitor : public Engine::Component {
 public:
  void Start() override;
  void Update() override;

 private:
  struct Watched {
    Engine::Ref<AnimationController> controller;
    bool shown = false;
    Game::Character::CharacterController::AnimState state{};
  };
  std::vector<Watched> watched_;
};

// The humanoid on the side of the car's lap; the car's body counts as a big dynamic one.
void BuildYardHumanoid(Engine::Transform* yard, Engine::GameObject* car);

}  // namespace Content
