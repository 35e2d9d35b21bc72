#pragma once
// The damage and sensor pieces of the game scene: the city's building volumes that put the player
// back outside, the hit effects, and the damage meter in the physics yard. The pond the demo walk
// ends in is one of the city's water bodies.
#include "engine/core/Component.h"

namespace Engine {
class GameObject;
class Transform;
class Collision;
}  // namespace Engine

namespace Content {

// The guards of the city's building volumes; the hit effects.
void BuildDamageDemo(Engine::GameObject* city);
// A damage meter on the yard car's lap, which the car knocks about; it sums the damage that reaches it.
void BuildYardDamageMeter(Engine::Transform* yard);

}  // namespace Content
