#pragma once
// The particle effects played where something is hit: blood on living things, sparks on metal.
// Each is a scene singleton that moves itself to the hit point.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/math/Vector.h"

namespace Engine {
class ParticleSystem;
class GameObject;
}  // namespace Engine

namespace Game::Character::Extras {

class BaseHitEffect : public Engine::Component {
 public:
  std::vector<Engine::Ref<Engine::ParticleSystem>> emmiters;

  // Collects the particle systems of the object and its children.
  void Awake() override;
  virtual void Emit(Engine::Vector3 pos) = 0;

 protected:
  void PlayEmitters();
};

class BloodHitEffect : public BaseHitEffect {
 public:
  static constexpr float ReturnDelay = 0.5f;

  // The instance, or null when the scene has none.
  static BloodHitEffect* Instance();

  // Templates of blood splashes; a random one is lent from the pool per hit.
  std::vector<Engine::Ref<Engine::GameObject>> BloodSFXPrefabs;

  void Awake() override;
  void OnDestroy() override;
  // Nothing at the lowest quality.
  void Emit(Engine::Vector3 pos) override;
};

class SparksHitEffect : public BaseHitEffect {
 public:
  static SparksHitEffect* Instance();

  void Awake() override;
  void OnDestroy() override;
  void Emit(Engine::Vector3 pos) override;
};

}  // namespace Game::Character::Extras
