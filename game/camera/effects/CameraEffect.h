#pragma once
// A short procedural disturbance of the game camera, laid on the pose the camera mode and the
// switch blend left: its own clock with a fade-in and a fade-out, started by Play and run once a
// frame by the effect manager.
#include "engine/core/Component.h"
#include "engine/core/math/Vector.h"
#include "game/foundation/serialization/Serializable.h"

namespace Engine {
class Camera;
}

namespace Game::Character::CameraEffects {

// The effects that can be made by value; Fall is made only by its class.
enum class Type {
  Explosion = 0,
  Stomp = 1,
  Earthquake = 2,
  Yes = 3,
  No = 4,
  FireKick = 5,
  SprintShake = 6,
};

class CameraEffect : public Engine::Component {
 public:
  enum class FadeState { FadeIn = 0, Full = 1, FadeOut = 2 };

  bool Loop = false;
  float Length = 1;
  // Both fades are clamped to [0, Length] at each start.
  float FadeIn = 0.5f;
  float FadeOut = 0.5f;
  float timeout = 0;
  float timeoutNormalized = 0;
  float fadeInNormalized = 0;
  float fadeOutNormalized = 0;
  FadeState fadeState = FadeState::Full;
  Engine::Ref<Engine::Camera> viewCamera;
  bool Playing = false;

  // The class's name, for logs.
  virtual const char* EffectName() const = 0;
  // Clears Playing and takes the camera manager's camera.
  virtual void Init();
  virtual void OnPlay() {}
  virtual void OnStop() {}
  virtual void OnUpdate() {}

  // Starts the effect from 0 s, also when it already plays.
  void Play();
  void Stop();
  // Takes the effect off the manager's list.
  void Delete();
  // Advances the clock by the frame time and runs OnUpdate, also on the frame that stopped it.
  void PostUpdate();

  // One placed on the manager's object in the scene registers itself here, unless the manager's
  // typed Create got to it first.
  void Start() override;

 protected:
  // A full value weighted by the phase: eased in during the fade-in, eased out during the fade-out.
  float FadeWeight(float full) const;
  // The camera's transform, or null without a camera.
  Engine::Transform* CameraTransform() const;
  // Whether a camera mode placed the camera this frame: not on frames without frame time, when the
  // camera still carries the last frame's offsets, so laying a position offset on again would push
  // it further on every paused frame.
  static bool CameraPlacedThisFrame();
  // The camera mode owns the rotation: take back the Euler offset of the last frame, lay on this
  // frame's and remember it.
  void ShiftRotation(Engine::Vector3& diff, Engine::Vector3 offset) const;

 private:
  void Restart();
};

}  // namespace Game::Character::CameraEffects

SOLVANE_ENUM(Game::Character::CameraEffects::Type, "Game.Character.CameraEffects.Type", Explosion, Stomp, Earthquake,
             Yes, No, FireKick, SprintShake);
