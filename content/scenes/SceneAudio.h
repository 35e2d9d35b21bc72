#pragma once
// Sound in the placeholder scenes: the menu music, the hero's footsteps and the yard car's engine.
#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

namespace Engine {
class Rigidbody;
}

namespace Content {

// A footstep one-shot for every stride its object walks on the ground plane.
class FootstepPlayer : public Engine::Component {
 public:
  float stride = 1.4f;  // metres between steps
  float volume = 0.8f;
  void Start() override;
  void Update() override;

 private:
  Engine::AudioSource* source_ = nullptr;
  std::shared_ptr<Engine::AudioClip> step_;
  Engine::Vector3 last_;
  float walked_ = 0;
  int steps_ = 0;
};

// Raises the engine loop's pitch with the body's speed.
class EngineSound : public Engine::Component {
 public:
  float idlePitch = 0.8f;
  float pitchPerSpeed = 0.1f;  // per m/s
  float maxPitch = 2.2f;
  float logEvery = 2;  // seconds of audio clock between debug lines
  void Start() override;
  void Update() override;

 private:
  Engine::AudioSource* source_ = nullptr;
  Engine::Rigidbody* body_ = nullptr;
  double nextLog_ = 0;
};

// Looping menu music on the Music group.
void AddMenuAudio();
// The listener on the main camera, footsteps on the hero, the engine loop on the yard car.
void AddGameAudio();

}  // namespace Content
