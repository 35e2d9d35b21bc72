/*
 * Keeps lists of registered animators and clip players and steps them from two hooks of the world.
 * Each hook first turns its list into handles and walks those, so members that join during a walk
 * wait for the next snapshot and destroyed ones come back null. The camera views are worked out
 * before the animators step and shared by that walk. Within Animate, animators go before clip
 * players.
 */
#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

namespace {

// Asks for the data of the animators a few places after the one about to step, each one stage
// nearer than at the last call. Those this walk passes over get only the first stage.
void PrefetchAhead(const std::vector<Ref<Animator>>& walk, std::size_t i) {
  // Goes from far to near: with a distance of 3, the animator at i + 3 gets stage 3 and the one at
  // i + 1 gets stage 1. One place further, only the life record is asked for, ready for the next
  // call.
  constexpr std::size_t ahead = Animator::kPrefetchDistance;
  if (i + ahead + 1 < walk.size()) __builtin_prefetch(walk[i + ahead + 1].LifeHandle().get());
  for (std::size_t d = ahead; d >= 1; --d) {
    if (i + d >= walk.size()) continue;
    const Animator* next = walk[i + d].Get();
    if (next && (d == ahead || next->updateMode != AnimatorUpdateMode::AnimatePhysics))
      next->Prefetch(static_cast<int>(d));
  }
}

}  // namespace

void AnimationSystem::Add(Animator* animator) {
  if (std::find(animators_.begin(), animators_.end(), animator) != animators_.end()) return;
  animators_.push_back(animator);
  animatorsChanged_ = true;
}
void AnimationSystem::Remove(Animator* animator) {
  if (std::erase(animators_, animator) > 0) animatorsChanged_ = true;
}
void AnimationSystem::Add(ClipPlayer* player) {
  if (std::find(players_.begin(), players_.end(), player) != players_.end()) return;
  players_.push_back(player);
  playersChanged_ = true;
}
void AnimationSystem::Remove(ClipPlayer* player) {
  if (std::erase(players_, player) > 0) playersChanged_ = true;
}

// Without a render system the list is empty, and IsVisible then answers false.
std::vector<CameraView> AnimationSystem::CurrentViews() {
  std::vector<CameraView> views;
  RenderSystem* rs = RenderSystem::Current();
  if (!rs) return views;
  for (Camera* cam : rs->Cameras())
    if (cam && cam->IsActiveAndEnabled())
      views.push_back({cam, cam->GetFrustum(), cam->transform()->Position(), cam->transform()->Forward()});
  return views;
}

void AnimationSystem::BeforeFixedStep(float dt) {
  Snapshot(animators_, animatorsChanged_, stepping_);
  bool seen = false;
  for (auto& a : stepping_)
    if (Animator* an = a.Get(); an && an->updateMode == AnimatorUpdateMode::AnimatePhysics) {
      // Built at the first physics animator, so a step without one does no camera work.
      if (!seen) views_ = CurrentViews();
      seen = true;
      an->Step(dt, &views_);
    }
}

void AnimationSystem::Animate() {
  const TimeState& t = world_.GetTime();
  Snapshot(animators_, animatorsChanged_, stepping_);
  if (!stepping_.empty()) views_ = CurrentViews();
  for (std::size_t i = 0; i < stepping_.size(); ++i) {
    PrefetchAhead(stepping_, i);
    Animator* an = stepping_[i].Get();
    if (!an) continue;
    if (an->updateMode == AnimatorUpdateMode::Normal)
      an->Step(t.deltaTime, &views_);
    else if (an->updateMode == AnimatorUpdateMode::UnscaledTime)
      an->Step(t.unscaledDeltaTime, &views_);
  }
  Snapshot(players_, playersChanged_, steppingPlayers_);
  for (auto& p : steppingPlayers_)
    if (ClipPlayer* pl = p.Get()) pl->Step(t.deltaTime);
}

}  // namespace Engine
