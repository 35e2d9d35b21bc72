/*
 * Turns movement into sound: distance walked becomes footsteps, and a body's speed becomes the
 * pitch of an engine loop. The two behaviours look up their audio source once, in Start, and do
 * without sound if there is none. The functions at the end fit out a finished scene, finding the
 * camera, hero and car by tag or name, so they must run after those objects are built. An object
 * that is not found is skipped.
 */
#include "content/scenes/SceneAudio.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"

namespace Content {

using namespace Engine;

void FootstepPlayer::Start() {
  source_ = GetComponent<AudioSource>();
  step_ = AudioClip::Load("audio/footstep");
  // Starting from the current position keeps the first frame from counting the distance from the
  // origin as walked.
  last_ = transform()->Position();
}

void FootstepPlayer::Update() {
  Vector3 now = transform()->Position();
  Vector3 moved = now - last_;
  // Height is dropped, so falling or rising straight up makes no steps.
  moved.y = 0;
  last_ = now;
  walked_ += moved.Magnitude();
  if (walked_ < stride) return;
  // The remainder carries over: 1.6 m walked leaves 0.2 m toward the next step. The cap matters
  // after a teleport: 10 m leaves 1.4 m instead of 8.6 m, so one extra step follows and not a
  // burst of them.
  walked_ = std::min(walked_ - stride, stride);
  ++steps_;
  // Every other step a little softer, so a walk does not sound like a metronome.
  if (source_ && step_) source_->PlayOneShot(step_, steps_ % 2 ? volume : volume * 0.85f);
}

void EngineSound::Start() {
  source_ = GetComponent<AudioSource>();
  body_ = GetComponent<Rigidbody>();
}

void EngineSound::Update() {
  if (!source_ || !body_) return;
  const float speed = body_->Velocity().Magnitude();
  // With the default values, 8 m/s gives 0.8 + 0.8 = 1.6, and the cap of 2.2 is reached at 14 m/s.
  source_->SetPitch(std::min(maxPitch, idlePitch + pitchPerSpeed * speed));
  if (Audio::ClockTime() >= nextLog_ && source_->IsPlaying()) {
    nextLog_ = Audio::ClockTime() + logEvery;
    Log::Debug("{0}: engine loop at pitch {1:.2f} ({2:.1f} m/s)", Name(), source_->Pitch(), speed);
  }
}

void AddMenuAudio() {
  auto* music = GameObject::Create("MenuMusic")->AddComponent<AudioSource>();
  music->SetClip(AudioClip::Load("audio/menu_music"));
  music->SetLoop(true);
  music->SetVolume(0.6f);
  music->SetOutputAudioMixerGroup(AudioMixerGroup::Find("Music"));
}

void AddGameAudio() {
  if (GameObject* camera = GameObject::FindWithTag(Camera::MainCameraTag)) camera->AddComponent<AudioListener>();
  AudioMixerGroup* effects = AudioMixerGroup::Find("Effects");
  if (GameObject* hero = GameObject::Find("Hero")) {
    auto* feet = hero->AddComponent<AudioSource>();
    feet->SetSpatialBlend(1);
    feet->SetOutputAudioMixerGroup(effects);
    hero->AddComponent<FootstepPlayer>();
  }
  // The yard has no car when the pool could not lend one, and then no engine sound is added.
  if (GameObject* car = GameObject::Find("DemoCar")) {
    auto* engine = car->AddComponent<AudioSource>();
    engine->SetClip(AudioClip::Load("audio/engine_loop"));
    engine->SetLoop(true);
    engine->SetVolume(0.7f);
    engine->SetSpatialBlend(1);
    engine->SetMinDistance(4);
    engine->SetMaxDistance(120);
    engine->SetOutputAudioMixerGroup(effects);
    car->AddComponent<EngineSound>();
  }
}

}  // namespace Content
