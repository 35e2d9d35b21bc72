#pragma once
// Moves or turns transforms smoothly over a time in the fixed step and calls back at the end; the
// wall climb pulls the character over the edge with it, the vault turns it toward the obstacle.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector.h"

namespace Engine {
class Transform;
}

namespace Game::Character::CharacterController {

class Tweener : public Engine::Component {
 public:
  using OnFinish = std::function<void()>;

  class Tween {
   public:
    virtual ~Tween() = default;
    Engine::Ref<Engine::Transform> Transform;
    float Time = 0;
    float Timeout = 0;
    OnFinish callback;
    // One step of the given length; false when the transform is gone.
    virtual bool Advance(float step) = 0;
  };
  class TweenPos : public Tween {
   public:
    Engine::Vector3 TargetPos;
    Engine::Vector3 StartPos;
    bool Advance(float step) override;
  };
  class TweenRot : public Tween {
   public:
    Engine::Quaternion TargetRot;
    Engine::Quaternion StartRot;
    bool Advance(float step) override;
  };

  // The live one, else one under the camera root (made there as "Tweener" when none).
  static Tweener* Instance();

  void MoveTo(Engine::Transform* transform, Engine::Vector3 targetPos, float time, OnFinish onFinish);
  void RotateTo(Engine::Transform* transform, Engine::Quaternion rot, float time, OnFinish onFinish);
  std::size_t RunningCount() const { return tweens.size(); }

  void Awake() override;
  void OnDestroy() override;
  void FixedUpdate() override;
  // The fixed-step walk with a given step length.
  void Step(float step);

  std::vector<std::shared_ptr<Tween>> tweens;
  std::vector<std::shared_ptr<Tween>> finishedTweens;

 private:
  static inline Engine::Ref<Tweener> instance;
};

}  // namespace Game::Character::CharacterController
