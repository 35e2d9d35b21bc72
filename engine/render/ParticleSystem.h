#pragma once
// Particle systems: a deterministic model of live particles with lifetimes, emitted at a rate
// and in bursts over a cycle of `duration` seconds, simulated on the game clock (time scale 0
// freezes them). Particles start at the system's position, moving along its forward axis.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/math/Geometry.h"

namespace Engine {

class RenderSystem;

enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };

struct Particle {
  Vector3 position;
  Vector3 velocity;
  float age = 0;
  float lifetime = 1;
  float size = 1;
  Color color = Color::White();
  float RemainingLifetime() const { return lifetime - age; }
};

// `count` particles when the cycle's clock passes `time`.
struct ParticleBurst {
  float time = 0;
  int count = 1;
};

class ParticleSystem : public Component {
 public:
  // The cycle, in seconds (at least 0.05); a looping system starts the next cycle at its end.
  float Duration() const { return duration_; }
  void SetDuration(float seconds) { duration_ = seconds > 0.05f ? seconds : 0.05f; }
  bool Loop() const { return loop_; }
  void SetLoop(bool on) { loop_ = on; }
  float StartLifetime() const { return startLifetime_; }
  void SetStartLifetime(float seconds) { startLifetime_ = seconds; }
  float StartSpeed() const { return startSpeed_; }
  void SetStartSpeed(float speed) { startSpeed_ = speed; }
  float StartSize() const { return startSize_; }
  void SetStartSize(float size) { startSize_ = size; }
  Color StartColor() const { return startColor_; }
  void SetStartColor(Color c) { startColor_ = c; }
  int MaxParticles() const { return maxParticles_; }
  void SetMaxParticles(int n) { maxParticles_ = n > 0 ? n : 0; }
  // Starts playing whenever the component is enabled.
  bool PlayOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool on) { playOnAwake_ = on; }
  float SimulationSpeed() const { return simulationSpeed_; }
  void SetSimulationSpeed(float s) { simulationSpeed_ = s > 0 ? s : 0; }
  // Real time instead of game time: goes on at time scale 0.
  bool UseUnscaledTime() const { return useUnscaledTime_; }
  void SetUseUnscaledTime(bool on) { useUnscaledTime_ = on; }

  // The emission module: while off, neither the rate nor the bursts emit; Emit still does.
  bool EmissionEnabled() const { return emissionEnabled_; }
  void SetEmissionEnabled(bool on) { emissionEnabled_ = on; }
  float RateOverTime() const { return rateOverTime_; }
  void SetRateOverTime(float perSecond) { rateOverTime_ = perSecond > 0 ? perSecond : 0; }
  const std::vector<ParticleBurst>& Bursts() const { return bursts_; }
  void SetBursts(std::vector<ParticleBurst> bursts) { bursts_ = std::move(bursts); }

  // With children, the call reaches every particle system in the active children too.
  // Play starts a stopped system from the start of its cycle and resumes a paused one.
  void Play(bool withChildren = true);
  // Emission ends; with StopEmitting the live particles age out, with the other they go at once.
  void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  // Freezes the clock and every particle until Play.
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  // Adds particles now, whatever the state (up to MaxParticles).
  void Emit(int count);

  bool IsPlaying() const { return playing_; }
  bool IsPaused() const { return paused_; }
  bool IsStopped() const { return !playing_ && !paused_; }
  // Playing and inside the emitting part of the cycle.
  bool IsEmitting() const;
  // Playing, paused or with particles still alive.
  bool IsAlive() const { return playing_ || paused_ || !particles_.empty(); }
  // Seconds into the current cycle.
  float PlaybackTime() const { return static_cast<float>(time_); }
  int ParticleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& Particles() const { return particles_; }

  // Advances by dt seconds (already scaled): ages and moves particles, drops expired ones, then
  // emits. The render system calls it every frame with the frame time.
  void Simulate(float dt);
  // The frame time this system runs on: game or real time, times the simulation speed.
  float FrameTime() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  template <class F>
  void ForEach(bool withChildren, F&& f);
  void EmitBurstsBetween(double from, double to);

  float duration_ = 5;
  bool loop_ = true;
  float startLifetime_ = 5;
  float startSpeed_ = 5;
  float startSize_ = 1;
  Color startColor_ = Color::White();
  int maxParticles_ = 1000;
  bool playOnAwake_ = true;
  float simulationSpeed_ = 1;
  bool useUnscaledTime_ = false;
  bool emissionEnabled_ = true;
  float rateOverTime_ = 10;
  std::vector<ParticleBurst> bursts_;

  bool playing_ = false;
  bool paused_ = false;
  bool cycleDone_ = false;
  double time_ = 0;
  std::vector<Particle> particles_;
  RenderSystem* system_ = nullptr;
};

}  // namespace Engine
