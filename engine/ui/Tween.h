#pragma once
// Tweens for popups: scale, move and fade of UI objects over time with an ease curve, on game time
// (stops at time scale 0) or real time. A tween takes its start value when it is made and advances
// from the next frame, in the animation phase. It ends by completing (the end value, then its
// complete callback), by Kill, or silently when its target is destroyed.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Forward.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InBack, OutBack };
// The eased fraction of t in [0, 1]; the back curves overshoot.
float EaseValue(Ease ease, float t);

enum class TweenTime { Game, Real };

namespace detail {
struct TweenState {
  Ref<GameObject> owner;                   // Kill by object finds the tween through this
  std::shared_ptr<ObjectLife> targetLife;  // the tween ends when this dies (null: never)
  float duration = 0;
  float elapsed = 0;
  Ease ease = Ease::Linear;
  TweenTime time = TweenTime::Game;
  std::function<void(float)> apply;  // with the eased fraction
  std::function<void()> onComplete;
  std::int64_t madeInFrame = 0;
  bool done = false;
};
}  // namespace detail

// A handle to a tween; copies share it. A default handle refers to nothing.
class Tween {
 public:
  Tween() = default;
  Tween& SetEase(Ease ease);
  // Real time runs on while the game is paused.
  Tween& SetTime(TweenTime time);
  Tween& OnComplete(std::function<void()> callback);
  // Stops the tween where it is; with complete, jumps to the end value and runs the callback.
  void Kill(bool complete = false);
  bool IsActive() const { return state_ && !state_->done; }
  float Elapsed() const { return state_ ? state_->elapsed : 0.0f; }

 private:
  friend class TweenSystem;
  explicit Tween(std::shared_ptr<detail::TweenState> s) : state_(std::move(s)) {}
  std::shared_ptr<detail::TweenState> state_;
};

class Tweens {
 public:
  static Tween Scale(Transform* target, Vector3 to, float duration);
  static Tween Scale(RectTransform* target, Vector3 to, float duration) {
    return Scale(target ? target->transform() : nullptr, to, duration);
  }
  // Moves the anchored position.
  static Tween Move(RectTransform* target, Vector2 to, float duration);
  static Tween Fade(CanvasGroup* target, float to, float duration);
  // The colour's alpha.
  static Tween Fade(Graphic* target, float to, float duration);
  // Fades the object's canvas group, else its graphic; with neither, gives it a canvas group.
  static Tween Fade(RectTransform* target, float to, float duration);
  // Any value; the owner (optional) ends it when destroyed and lets Kill find it.
  static Tween Value(float from, float to, float duration, std::function<void(float)> setter,
                     const Component* owner = nullptr);
  // Kills every tween on the object (or the component's object). Returns how many.
  static int Kill(const GameObject* target, bool complete = false);
  static int Kill(const Component* target, bool complete = false) {
    return Kill(target ? target->gameObject() : nullptr, complete);
  }
  static int ActiveCount();
};

class TweenSystem : public WorldSystem {
 public:
  explicit TweenSystem(World& world) : world_(world) {}
  Tween Add(std::shared_ptr<detail::TweenState> state);
  int Kill(const GameObject* target, bool complete);
  int ActiveCount() const;
  void Animate() override;

  static void Finish(detail::TweenState& s, bool complete);

 private:
  World& world_;
  std::vector<std::shared_ptr<detail::TweenState>> tweens_;
};

}  // namespace Engine
