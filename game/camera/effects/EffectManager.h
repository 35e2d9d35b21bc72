#pragma once
// The scene's camera effects: made on the manager's object by kind or by class, at most one of a
// class, and run once a frame by the camera manager after the mode placed the camera and the switch
// blend moved it.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/camera/effects/CameraEffect.h"

namespace Game::Character {

class EffectManager : public Engine::Component {
 public:
  std::vector<Engine::Ref<CameraEffects::CameraEffect>> effects;

  // The manager registered when its object woke, or null.
  static EffectManager* Instance();

  // The effect class of the kind (Explosion is ExplosionCFX); null for a value outside the kinds.
  CameraEffects::CameraEffect* Create(CameraEffects::Type type);
  // The manager object's effect of class T; one is added, registered and initialised when there
  // is none.
  template <class T>
  T* Create() {
    if (T* found = GetComponent<T>()) return found;
    T* made = gameObject()->AddComponent<T>();
    Register(made);
    made->Init();
    return made;
  }

  // Appends an effect; null is ignored.
  void Register(CameraEffects::CameraEffect* effect);
  // Takes an effect off the list; one not on it is left alone.
  void Delete(CameraEffects::CameraEffect* effect);
  bool IsRegistered(const CameraEffects::CameraEffect* effect) const;
  // Stops every registered effect at once, where the last frame left the camera.
  void StopAll();
  // Runs the clock of every playing effect.
  void PostUpdate();

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Game::Character
