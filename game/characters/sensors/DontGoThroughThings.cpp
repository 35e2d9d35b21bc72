/*
 * Compares where the body was on the last fixed step with where it is now and casts a ray along
 * that path. Start caches the components and the first point; FixedUpdate sweeps just while the
 * animation controller reports the body off the ground, and stores the new point and time even on
 * steps without a sweep. With no controller there is no sweep.
 */
#include "game/characters/sensors/DontGoThroughThings.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/movement/AnimationController.h"

namespace Game::Character {

using Engine::Vector3;

void DontGoThroughThings::SetPrevPostion() { previousPosition = transform()->Position(); }

void DontGoThroughThings::Start() {
  offset = {0, 1, 0};
  myRigidbody = GetComponent<Engine::Rigidbody>();
  myCollider = GetComponent<Engine::Collider>();
  controller = GetComponent<::AnimationController>();
  const Engine::Rigidbody* body = myRigidbody.Get();
  previousPosition = (body ? body->Position() : transform()->Position()) + offset;
  if (const Engine::Collider* c = myCollider.Get()) {
    const Vector3 e = c->bounds().extents;
    minimumExtent = std::min({e.x, e.y, e.z});
  }
  // Slightly less than the smallest half-size: 0.5 with a skin of 0.1 gives 0.45. Without a
  // collider it stays 0.
  partialExtent = minimumExtent * (1 - skinWidth);
  previousTime = Engine::Time::FixedTime();
}

void DontGoThroughThings::FixedUpdate() {
  Engine::Rigidbody* body = myRigidbody.Get();
  if (!body) return;
  const float now = Engine::Time::FixedTime();
  const ::AnimationController* ac = controller.Get();
  const bool airborne = ac && !ac->AnimOnGround;
  if (airborne && now - previousTime < MaxSweepGap) {
    const Vector3 move = body->Position() + offset - previousPosition;
    const float length = move.Magnitude();
    Engine::RaycastHit hit;
    // The length test comes first because move / length would divide by zero for a body at rest.
    if (length > 0 && Engine::Physics::Raycast(previousPosition, move / length, hit, length, layerMask,
                                               Engine::QueryTriggerInteraction::Collide)) {
      Engine::Collider* other = hit.collider;
      if (!other) return;
      if (other->IsTrigger()) {
        // The trigger reacts as if this body had entered it.
        if (Engine::Collider* mine = myCollider.Get())
          for (Engine::Component* c : other->gameObject()->GetComponents<Engine::Component>())
            if (c != other) c->OnTriggerEnter(*mine);
      } else {
        body->SetPosition(hit.point - move / length * partialExtent);
        const Vector3 v = body->Velocity();
        // Caps the speed and keeps the direction: 20 becomes 5, while 3 stays 3.
        if (v.Magnitude() > StoppedSpeed) body->SetVelocity(v.Normalized() * StoppedSpeed);
        previousTime = now;
      }
    }
  }
  previousTime = now;
  // Read again, since the hit branch may have moved the body.
  previousPosition = body->Position() + offset;
}

}  // namespace Game::Character
