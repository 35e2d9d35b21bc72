#pragma once
// The hero's stand-in body: the humanoid rig drawn as capsules, its animator on the starter
// controller, and a driver that turns the hero's ground speed into "Forward".
#include <string>

#include "engine/animation/Animator.h"

namespace Content {

class HeroAnimationDriver : public Engine::Component {
 public:
  float runSpeed = 4;     // metres per second that read as a full run
  float dampTime = 0.1f;  // smoothing of "Forward"

  void Start() override;
  void FixedUpdate() override;
  void Update() override;

 private:
  Engine::Ref<Engine::Animator> animator_;
  Engine::Vector3 last_;
  bool hasLast_ = false;
  int shownState_ = 0;
  std::string shownClip_;
};

// Gives the hero its body and animator; logs the states and footsteps at debug level.
void AddHeroAnimation(Engine::GameObject* hero);

}  // namespace Content
