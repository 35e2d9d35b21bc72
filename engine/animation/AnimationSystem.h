#pragma once
// Steps the world's animators and clip players: physics-step animators before each physics step,
// the others after the frame's updates, on game or real time as each asks.
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace Engine {

class Animator;
class ClipPlayer;

// What a camera sees, worked out once per update for every animator that asks.
struct CameraView {
  const Camera* camera;
  Frustum frustum;
  Vector3 eye, forward;
};

class AnimationSystem final : public WorldSystem {
 public:
  // The enabled cameras of the current world, now.
  static std::vector<CameraView> CurrentViews();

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
  std::vector<CameraView> views_;
};

}  // namespace Engine
