#pragma once
// Keeps a fast airborne player from passing through thin colliders between two fixed steps: a ray
// from last step's point to this one's stops the body short of what it would have skipped, and a
// trigger it skipped is told it was entered.
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/core/math/Vector.h"

class AnimationController;

namespace Engine {
class Collider;
class Rigidbody;
}  // namespace Engine

namespace Game::Character {

class DontGoThroughThings : public Engine::Component {
 public:
  // A sweep looks back at most this far; a longer gap (a pause, a teleport) is not swept.
  static constexpr float MaxSweepGap = 0.3f;
  // The speed a stopped body keeps.
  static constexpr float StoppedSpeed = 5;

  bool sendTriggerMessage = false;
  Engine::LayerMask layerMask = Engine::LayerMask::Everything();
  float skinWidth = 0.1f;
  float minimumExtent = 0;
  float partialExtent = 0;
  float previousTime = 0;
  Engine::Vector3 previousPosition;
  Engine::Ref<Engine::Rigidbody> myRigidbody;
  Engine::Ref<Engine::Collider> myCollider;
  Engine::Ref<::AnimationController> controller;
  Engine::Vector3 offset;

  void SetPrevPostion(Engine::Vector3 position) { previousPosition = position; }
  // After a teleport: the sweep starts again from here.
  void SetPrevPostion();

  void Start() override;
  void FixedUpdate() override;
};

}  // namespace Game::Character
