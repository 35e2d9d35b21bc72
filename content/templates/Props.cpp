/*
 * Registers a crate with a lid whose root spins while lent; Init starts the spin and DeInit stops
 * it.
 */
#include "content/templates/Props.h"
#include "engine/core/World.h"

namespace Content {

using namespace Engine;

void PooledProp::Init() {
  ++lendings;
  degreesPerSecond = 30;
}

void PooledProp::DeInit() { degreesPerSecond = 0; }

// Scaling by frame time keeps the speed independent of frame rate: at 30 degrees per second, a
// 0.02 second frame turns 0.6 degrees.
void PooledProp::Update() { transform()->Rotate(Vector3::Up(), degreesPerSecond * Time::DeltaTime(), Space::World); }

void RegisterProps(World& world) {
  world.RegisterTemplate(kCrateTemplate, [] {
    auto* crate = GameObject::Create(kCrateTemplate);
    crate->AddComponent<PooledProp>();
    auto* lid = GameObject::Create("Lid", crate->transform());
    lid->transform()->SetLocalPosition({0, 0.5f, 0});
    return crate;
  });
}

}  // namespace Content
