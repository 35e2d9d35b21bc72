/*
 * Moves values from a start to an end, one step per frame. A maker captures the start value in a
 * closure, and Make puts it in a TweenState shared by the returned handle and the world's
 * TweenSystem, so settings made on the handle afterwards still take effect. Animate advances each
 * state and applies the eased fraction; Finish ends it. Ending only sets done, and the entry
 * leaves the list at the end of Animate. A maker without a target it needs, or without a current
 * world, returns an empty handle whose calls do nothing.
 */
#include "engine/ui/Tween.h"

#include <cmath>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/math/Mathf.h"

namespace Engine {
namespace {

constexpr float kBack = 1.70158f;

// Left unclamped, since the back curves give fractions below 0 and above 1 and that overshoot must
// reach the target.
Vector3 Lerp3(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
Vector2 Lerp2(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }

Tween Make(const Component* target, float duration, std::function<void(float)> apply) {
  World* w = World::Current();
  if (!w) return {};
  auto s = std::make_shared<detail::TweenState>();
  if (target) {
    s->owner = target->gameObject();
    // This is the component's life, not its object's: the tween ends when the component dies, even
    // if the object lives on. Kill still finds it by the object.
    s->targetLife = target->Life();
  }
  // A negative, infinite or NaN duration becomes 0, which completes on the first frame the tween
  // is advanced.
  s->duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
  s->apply = std::move(apply);
  return w->GetSystem<TweenSystem>().Add(std::move(s));
}

}  // namespace

float EaseValue(Ease ease, float t) {
  t = Mathf::Clamp01(t);
  const float u = 1 - t;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - u * u;
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - 2 * u * u;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - u * u * u;
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - 4 * u * u * u;
    case Ease::InBack:
      // Dips to about -0.1 near t = 0.42 before rising to 1; OutBack is its mirror image and peaks
      // near 1.1.
      return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack:
      return 1 + (kBack + 1) * (-u * u * u) + kBack * u * u;
  }
  return t;
}

// ---- handles ------------------------------------------------------------------------------------

Tween& Tween::SetEase(Ease ease) {
  if (state_) state_->ease = ease;
  return *this;
}

Tween& Tween::SetTime(TweenTime time) {
  if (state_) state_->time = time;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (state_) state_->onComplete = std::move(callback);
  return *this;
}

void Tween::Kill(bool complete) {
  // The done test keeps a second Kill from applying the end value or running the callback again.
  if (state_ && !state_->done) TweenSystem::Finish(*state_, complete);
}

// ---- makers -------------------------------------------------------------------------------------

Tween Tweens::Scale(Transform* target, Vector3 to, float duration) {
  if (!target) return {};
  Ref<Transform> t(target);
  Vector3 from = target->LocalScale();
  return Make(target, duration, [t, from, to](float e) {
    if (Transform* x = t.Get()) x->SetLocalScale(Lerp3(from, to, e));
  });
}

Tween Tweens::Move(RectTransform* target, Vector2 to, float duration) {
  if (!target) return {};
  Ref<RectTransform> r(target);
  Vector2 from = target->AnchoredPosition();
  return Make(target, duration, [r, from, to](float e) {
    if (RectTransform* x = r.Get()) x->SetAnchoredPosition(Lerp2(from, to, e));
  });
}

Tween Tweens::Fade(CanvasGroup* target, float to, float duration) {
  if (!target) return {};
  Ref<CanvasGroup> g(target);
  float from = target->alpha;
  return Make(target, duration, [g, from, to](float e) {
    if (CanvasGroup* x = g.Get()) x->alpha = Mathf::LerpUnclamped(from, to, e);
  });
}

Tween Tweens::Fade(Graphic* target, float to, float duration) {
  if (!target) return {};
  Ref<Graphic> g(target);
  float from = target->color.a;
  return Make(target, duration, [g, from, to](float e) {
    if (Graphic* x = g.Get()) x->color.a = Mathf::LerpUnclamped(from, to, e);
  });
}

Tween Tweens::Fade(RectTransform* target, float to, float duration) {
  if (!target) return {};
  if (auto* group = target->GetComponent<CanvasGroup>()) return Fade(group, to, duration);
  if (auto* graphic = target->GetComponent<Graphic>()) return Fade(graphic, to, duration);
  return Fade(target->gameObject()->AddComponent<CanvasGroup>(), to, duration);
}

Tween Tweens::Value(float from, float to, float duration, std::function<void(float)> setter, const Component* owner) {
  if (!setter) return {};
  return Make(owner, duration,
              [from, to, set = std::move(setter)](float e) { set(Mathf::LerpUnclamped(from, to, e)); });
}

int Tweens::Kill(const GameObject* target, bool complete) {
  World* w = World::Current();
  auto* s = w ? w->FindSystem<TweenSystem>() : nullptr;
  // Null is refused here, because tweens made without an owner would all match it.
  return s && target ? s->Kill(target, complete) : 0;
}

int Tweens::ActiveCount() {
  World* w = World::Current();
  auto* s = w ? w->FindSystem<TweenSystem>() : nullptr;
  return s ? s->ActiveCount() : 0;
}

// ---- the system ---------------------------------------------------------------------------------

Tween TweenSystem::Add(std::shared_ptr<detail::TweenState> state) {
  state->madeInFrame = world_.GetTime().frameCount;
  tweens_.push_back(state);
  return Tween(std::move(state));
}

void TweenSystem::Finish(detail::TweenState& s, bool complete) {
  // Set before any callback runs, so a callback that kills its own tween finds it already ended.
  s.done = true;
  if (!complete) return;
  // With the target gone, neither the end value nor the callback is run.
  if (s.targetLife && !s.targetLife->alive) return;
  try {
    if (s.apply) s.apply(EaseValue(s.ease, 1));
    if (s.onComplete) {
      // Moved out first, so the callback's captures are released after the call. One holding its
      // own tween's handle would otherwise keep the state alive in a cycle. If apply throws, this
      // step is skipped.
      auto callback = std::move(s.onComplete);
      s.onComplete = nullptr;
      callback();
    }
  } catch (const std::exception& e) {
    Log::Error("Tween completion: {0}", e.what());
  }
}

int TweenSystem::Kill(const GameObject* target, bool complete) {
  int n = 0;
  // A copy, because completion callbacks may add tweens to the list.
  auto tweens = tweens_;
  for (auto& s : tweens)
    if (!s->done && s->owner.Get() == target) {
      Finish(*s, complete);
      ++n;
    }
  return n;
}

int TweenSystem::ActiveCount() const {
  int n = 0;
  // A tween whose target has died is not counted, even before Animate marks it done.
  for (auto& s : tweens_) n += !s->done && (!s->targetLife || s->targetLife->alive);
  return n;
}

void TweenSystem::Animate() {
  const TimeState& time = world_.GetTime();
  // Callbacks may add tweens; those wait for the next frame.
  const std::size_t n = tweens_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Holds its own reference: a callback that adds a tween may reallocate the list. Indices stay
    // valid because nothing is erased until the loop is over.
    auto s = tweens_[i];
    if (s->done) continue;
    if (s->targetLife && !s->targetLife->alive) {
      s->done = true;
      continue;
    }
    // A tween made earlier in this frame must not be charged for time that passed before it
    // existed.
    if (s->madeInFrame >= time.frameCount) continue;
    s->elapsed += s->time == TweenTime::Game ? time.deltaTime : time.unscaledDeltaTime;
    // Frame lengths summed in floats fall a hair short of the duration; that hair counts as done.
    float t = s->duration > 0 ? std::min(1.0f, s->elapsed / s->duration) : 1.0f;
    if (t >= 1.0f - 1e-5f) {
      Finish(*s, true);
      continue;
    }
    try {
      if (s->apply) s->apply(EaseValue(s->ease, t));
    } catch (const std::exception& e) {
      Log::Error("Tween: {0}", e.what());
      // Ends the tween without completing it, so a failing setter is logged once and not every
      // frame.
      s->done = true;
    }
  }
  std::erase_if(tweens_, [](const auto& s) { return s->done; });
}

}  // namespace Engine
