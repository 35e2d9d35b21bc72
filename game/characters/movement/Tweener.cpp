/*
 * Keeps a list of running tweens and advances them by one fixed step at a time. MoveTo and
 * RotateTo append to the list, and Step removes entries that have finished or lost their
 * transform, calling back only for the finished ones.
 */
#include "game/characters/movement/Tweener.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/camera/CameraInstance.h"

namespace Game::Character::CharacterController {

using Engine::Mathf::Clamp01;

bool Tweener::TweenPos::Advance(float step) {
  Engine::Transform* t = Transform.Get();
  if (!t) return false;
  Timeout += step;
  // A time of zero or less puts the transform on its target in the first step, with no division by
  // zero.
  const float f = Time > 0 ? Clamp01(Timeout / Time) : 1.0f;
  t->SetPosition(StartPos + (TargetPos - StartPos) * f);
  return true;
}

bool Tweener::TweenRot::Advance(float step) {
  Engine::Transform* t = Transform.Get();
  if (!t) return false;
  Timeout += step;
  const float f = Time > 0 ? Clamp01(Timeout / Time) : 1.0f;
  t->SetRotation(Engine::Quaternion::Slerp(StartRot, TargetRot, f));
  return true;
}

Tweener* Tweener::Instance() {
  if (Tweener* t = instance.Get()) return t;
  Tweener* t = CameraInstance::CreateInstance<Tweener>("Tweener");
  instance = t;
  return t;
}

void Tweener::Awake() { instance = this; }

void Tweener::OnDestroy() {
  // Cleared only if it still names this object, so a newer instance is not lost when an older one
  // goes.
  if (instance.Raw() == this) instance.Reset();
}

void Tweener::MoveTo(Engine::Transform* transform, Engine::Vector3 targetPos, float time, OnFinish onFinish) {
  auto tw = std::make_shared<TweenPos>();
  tw->Transform = transform;
  // The start is taken at the call, not at the first step. With a null transform the tween is
  // still queued, then dropped without its callback.
  tw->StartPos = transform ? transform->Position() : Engine::Vector3::Zero();
  tw->TargetPos = targetPos;
  tw->Time = time;
  tw->callback = std::move(onFinish);
  tweens.push_back(std::move(tw));
}

void Tweener::RotateTo(Engine::Transform* transform, Engine::Quaternion rot, float time, OnFinish onFinish) {
  auto tw = std::make_shared<TweenRot>();
  tw->Transform = transform;
  tw->StartRot = transform ? transform->Rotation() : Engine::Quaternion::Identity();
  tw->TargetRot = rot;
  tw->Time = time;
  tw->callback = std::move(onFinish);
  tweens.push_back(std::move(tw));
}

void Tweener::FixedUpdate() { Step(Engine::Time::FixedDeltaTime()); }

void Tweener::Step(float step) {
  // Callbacks may start tweens; those join after this walk and run from the next step.
  const std::size_t running = tweens.size();
  std::vector<std::shared_ptr<Tween>> dropped;
  for (std::size_t i = 0; i < running; ++i) {
    // Held by its own pointer, since a callback that adds a tween may reallocate the list during
    // the walk.
    std::shared_ptr<Tween> tw = tweens[i];
    if (!tw->Advance(step)) {
      dropped.push_back(tw);
      continue;
    }
    // With a time of 0.05 and steps of 0.02 the third step reaches 0.06 and finishes; the clamp
    // has already put the transform exactly on its target.
    if (tw->Time <= tw->Timeout) {
      if (tw->callback) tw->callback();
      finishedTweens.push_back(tw);
    }
  }
  dropped.insert(dropped.end(), finishedTweens.begin(), finishedTweens.end());
  std::erase_if(tweens, [&](const std::shared_ptr<Tween>& t) {
    return std::find(dropped.begin(), dropped.end(), t) != dropped.end();
  });
  finishedTweens.clear();
}

}  // namespace Game::Character::CharacterController
