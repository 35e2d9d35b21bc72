/*
 * Fakes a sprint and a jump on top of KeyMover and drives the camera effects from them. Update
 * latches the jump press; FixedUpdate consumes it, scales the walker's speed, integrates the hop,
 * and calls Sprint or Land when the state changes. last_ carries the position between fixed steps,
 * so movement is measured from the transform, not read from the keys.
 */
#include "content/scenes/HeroEffectsStandIn.h"

#include <cmath>

#include "content/scenes/Placeholders.h"
#include "engine/input/Input.h"
#include "game/camera/effects/EffectManager.h"
#include "game/camera/effects/SpringEffects.h"

namespace Content {

using namespace Engine;
using Game::Character::EffectManager;
namespace CameraEffects = Game::Character::CameraEffects;

void HeroEffectsStandIn::Start() {
  mover_ = GetComponent<KeyMover>();
  if (const KeyMover* mover = mover_.Get()) walkSpeed_ = mover->speed;
  last_ = transform()->Position();
}

void HeroEffectsStandIn::Update() {
  // Read here: a frame may run no fixed step, and the press shows in one frame only.
  if (Input::GetKeyDown(KeyCode::Space)) jumpAsked_ = true;
}

void HeroEffectsStandIn::Sprint(bool sprinting) {
  sprinting_ = sprinting;
  EffectManager* effects = EffectManager::Instance();
  CameraEffects::CameraEffect* shake = effects ? effects->Create(CameraEffects::Type::SprintShake) : nullptr;
  if (!shake) return;
  if (sprinting) {
    shake->Loop = true;
    shake->Play();
  } else {
    shake->Stop();
  }
}

void HeroEffectsStandIn::Land(float impactSpeed) {
  EffectManager* effects = EffectManager::Instance();
  if (!effects) return;
  auto* fall = effects->Create<CameraEffects::Fall>();
  fall->ImpactVelocity = std::fabs(impactSpeed);
  fall->Play();
}

void HeroEffectsStandIn::FixedUpdate() {
  const float dt = Time::DeltaTime();
  Transform* t = transform();
  const bool shift = Input::GetKey(KeyCode::LeftShift);
  if (KeyMover* mover = mover_.Get()) mover->speed = walkSpeed_ * (shift ? sprintFactor : 1.0f);
  Vector3 position = t->Position();
  const Vector3 step = position - last_;
  // Height is left out, so a hop on the spot is no sprint. The limit is on the squared length:
  // 1e-8 means a step of 0.0001.
  const bool moving = step.x * step.x + step.z * step.z > 1e-8f;
  if ((shift && moving) != sprinting_) Sprint(shift && moving);

  if (jumpAsked_ && !airborne_) {
    airborne_ = true;
    groundHeight_ = position.y;
    verticalSpeed_ = jumpSpeed;
  }
  // Cleared in the air too, so a press during a hop is dropped instead of starting another one on
  // landing.
  jumpAsked_ = false;
  if (airborne_) {
    verticalSpeed_ -= gravity * dt;
    position.y += verticalSpeed_ * dt;
    if (position.y <= groundHeight_) {
      position.y = groundHeight_;
      airborne_ = false;
      Land(verticalSpeed_);
    }
    t->SetPosition(position);
  }
  last_ = position;
}

}  // namespace Content
