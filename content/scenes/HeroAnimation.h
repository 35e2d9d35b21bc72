#pragma once
// The hero's stand-in body: the humanoid rig drawn as the mannequin in the hero's colours (its bones
// named as the humanoid models name them) and its animator on the hero's controller, which the movement controller
// drives; a monitor logs the animation states and footsteps.
#include <string>

#include "engine/animation/Animator.h"

namespace Content {

class HeroAnimationDriver : public Engine::Component {
 public:
  void Start() override;
  void Update() override;

 private:
  Engine::Ref<Engine::Animator> animator_;
  int shownState_ = 0;
  std::string shownClip_;
};

// Gives the hero its body and animator; logs the states and footsteps at debug level.
void AddHeroAnimation(Engine::GameObject* hero);

}  // namespace Content
