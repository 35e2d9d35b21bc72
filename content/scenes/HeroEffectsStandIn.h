#pragma once
// Stand-in for the player character's sprint and landing, until the player lands, so the demo walk
// shows the camera effects: holding LeftShift while the hero walks sprints (its walker goes faster)
// and plays the looping sprint shake; Space hops the hero up under gravity, and the landing plays
// the fall bounce with the speed it lands at.
#include "engine/core/World.h"

namespace Content {

class KeyMover;

class HeroEffectsStandIn : public Engine::Component {
 public:
  float sprintFactor = 2;
  float jumpSpeed = 7;  // m/s upward; the hero lands at the same speed, a hard landing
  float gravity = 9.81f;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  void Sprint(bool sprinting);
  void Land(float impactSpeed);

  Engine::Ref<KeyMover> mover_;
  float walkSpeed_ = 0;
  bool sprinting_ = false;
  bool jumpAsked_ = false;
  bool airborne_ = false;
  float groundHeight_ = 0;
  float verticalSpeed_ = 0;
  Engine::Vector3 last_;
};

}  // namespace Content
