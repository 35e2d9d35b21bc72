#pragma once
// Steps the world's animators and clip players: physics-step animators before each physics step,
// the others after the frame's updates, on game or real time as each asks.
#include <vector>

#include "engine/core/World.h"

namespace Engine {

class Animator;
class ClipPlayer;

class AnimationSystem final : public WorldSystem {
 public:
  explicit AnimationSystem(World& world) : world_(world) {}
  void Add(Animator* animator);
  void Remove(Animator* animator);
  void Add(ClipPlayer* player);
  void Remove(ClipPlayer* player);
  void BeforeFixedStep(float dt) override;
  void Animate() override;

 private:
  World& world_;
  std::vector<Animator*> animators_;
  std::vector<ClipPlayer*> players_;
  std::vector<Ref<Animator>> stepping_;
  std::vector<Ref<ClipPlayer>> steppingPlayers_;
};

}  // namespace Engine
