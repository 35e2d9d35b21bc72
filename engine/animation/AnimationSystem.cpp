#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

void AnimationSystem::Add(Animator* animator) {
  if (std::find(animators_.begin(), animators_.end(), animator) == animators_.end()) animators_.push_back(animator);
}
void AnimationSystem::Remove(Animator* animator) { std::erase(animators_, animator); }
void AnimationSystem::Add(ClipPlayer* player) {
  if (std::find(players_.begin(), players_.end(), player) == players_.end()) players_.push_back(player);
}
void AnimationSystem::Remove(ClipPlayer* player) { std::erase(players_, player); }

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
  // Hooks may add or remove animators; a snapshot of handles keeps the walk safe.
  stepping_.assign(animators_.begin(), animators_.end());
  bool seen = false;
  for (auto& a : stepping_)
    if (Animator* an = a.Get(); an && an->updateMode == AnimatorUpdateMode::AnimatePhysics) {
      if (!seen) views_ = CurrentViews();
      seen = true;
      an->Step(dt, &views_);
    }
}

void AnimationSystem::Animate() {
  const TimeState& t = world_.GetTime();
  stepping_.assign(animators_.begin(), animators_.end());
  if (!stepping_.empty()) views_ = CurrentViews();
  for (auto& a : stepping_) {
    Animator* an = a.Get();
    if (!an) continue;
    if (an->updateMode == AnimatorUpdateMode::Normal)
      an->Step(t.deltaTime, &views_);
    else if (an->updateMode == AnimatorUpdateMode::UnscaledTime)
      an->Step(t.unscaledDeltaTime, &views_);
  }
  steppingPlayers_.assign(players_.begin(), players_.end());
  for (auto& p : steppingPlayers_)
    if (ClipPlayer* pl = p.Get()) pl->Step(t.deltaTime);
}

}  // namespace Engine
