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
  // Joins the current world's animation system as its component is enabled (true when it did),
  // and leaves it as it is disabled, unless the world is being torn down.
  template <class T>
  static bool Join(T* member) {
    World* w = World::Current();
    if (!w) return false;
    w->GetSystem<AnimationSystem>().Add(member);
    return true;
  }
  template <class T>
  static void Leave(T* member, bool& joined) {
    if (joined)
      if (World* w = World::Current(); w && !w->IsDestroying()) w->GetSystem<AnimationSystem>().Remove(member);
    joined = false;
  }
  void BeforeFixedStep(float dt) override;
  void Animate() override;

 private:
  // Hooks may add or remove members during a walk, so each walk keeps to handles taken before it.
  // Taking them costs a reference count each; an unchanged crowd keeps the last ones.
  template <class T>
  static void Snapshot(const std::vector<T*>& members, bool& changed, std::vector<Ref<T>>& handles) {
    if (!changed) return;
    changed = false;
    handles.assign(members.begin(), members.end());
  }

  World& world_;
  std::vector<Animator*> animators_;
  std::vector<ClipPlayer*> players_;
  bool animatorsChanged_ = false, playersChanged_ = false;
  std::vector<Ref<Animator>> stepping_;
  std::vector<Ref<ClipPlayer>> steppingPlayers_;
  std::vector<CameraView> views_;
};

}  // namespace Engine
