#pragma once
// The damage and sensor pieces of the game scene: a pond to swim in, the city's
// building volumes that put the player back outside, the hit effects, and the damage meter in the
// physics yard.
#include "engine/core/Component.h"

namespace Engine {
class GameObject;
class Transform;
class Collision;
}  // namespace Engine

namespace Content {

// Demo only: turns the contacts of its body into Collision hits on whatever can be hurt, in
// proportion to the closing speed.
class ContactDamageDemo : public Engine::Component {
 public:
  float damagePerMetrePerSecond = 10;
  // Slower touches, such as resting contact, do no harm.
  float minimumSpeed = 1;
  void OnCollisionEnter(const Engine::Collision& collision) override;
};

// A pond by the hero's start; the guards of the city's building volumes; the hit effects.
void BuildDamageDemo(Engine::GameObject* hero, Engine::GameObject* city);
// A damage meter on the yard car's lap, and the car's contact damage.
void BuildYardDamageMeter(Engine::Transform* yard, Engine::GameObject* car);

}  // namespace Content
