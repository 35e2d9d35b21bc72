/*
 * Runs particle systems through stopped, playing and paused states and advances their particles.
 * Play, Stop, Pause and Clear go through ForEach to one system or to those found among the
 * children. Simulate ages and moves what is alive, then walks the cycle clock time_ forward,
 * emitting bursts and the steady rate through Emit. playing_ and paused_ are never both true, and
 * cycleDone_ marks a one-shot system that is waiting for its last particles.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

template <class F>
void ParticleSystem::ForEach(bool withChildren, F&& f) {
  if (!withChildren) {
    f(*this);
    return;
  }
  for (ParticleSystem* p : GetComponentsInChildren<ParticleSystem>()) f(*p);
}

void ParticleSystem::Play(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& p) {
    // Resuming keeps time_ and cycleDone_, so the cycle goes on where Pause left it.
    if (p.paused_) {
      p.paused_ = false;
      p.playing_ = true;
      return;
    }
    if (p.playing_) return;
    p.playing_ = true;
    p.cycleDone_ = false;
    p.time_ = 0;
  });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
  ForEach(withChildren, [behavior](ParticleSystem& p) {
    p.playing_ = false;
    p.paused_ = false;
    p.time_ = 0;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) p.particles_.clear();
  });
}

void ParticleSystem::Pause(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& p) {
    if (!p.playing_) return;
    p.playing_ = false;
    p.paused_ = true;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& p) { p.particles_.clear(); });
}

bool ParticleSystem::IsEmitting() const { return playing_ && !cycleDone_ && emissionEnabled_; }

void ParticleSystem::Emit(int count) {
  // Negative when the maximum was lowered below the live count; nothing is emitted then, and
  // particles over the limit are not removed.
  const int room = maxParticles_ - ParticleCount();
  count = std::min(count, room);
  if (count <= 0) return;
  const Transform* t = transform();
  Particle p;
  p.position = t->Position();
  p.velocity = t->Forward() * startSpeed_;
  p.lifetime = startLifetime_;
  p.size = startSize_;
  p.color = startColor_;
  particles_.insert(particles_.end(), static_cast<std::size_t>(count), p);
}

float ParticleSystem::FrameTime() const {
  return (useUnscaledTime_ ? Time::UnscaledDeltaTime() : Time::DeltaTime()) * simulationSpeed_;
}

void ParticleSystem::EmitBurstsBetween(double from, double to) {
  // Half-open [from, to), so a burst at 0 fires on the first step and never twice.
  for (const ParticleBurst& b : bursts_)
    if (b.time >= from && b.time < to) Emit(b.count);
}

void ParticleSystem::Simulate(float dt) {
  // A stopped system still gets past this line, which lets its remaining particles age out.
  if (paused_ || dt <= 0) return;
  for (Particle& p : particles_) {
    p.age += dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!playing_) return;

  if (!cycleDone_) {
    double remaining = dt;
    // A step may cross several cycle ends. At rate 10, duration 5 and time 4.95, a step of 0.1
    // first runs to 5 and emits 50 - 49 = 1, then runs from 0 to 0.05 and emits none.
    while (remaining > 0 && !cycleDone_) {
      // Clamped because SetDuration can put the end before the current time; the cycle then ends
      // at once.
      const double toEnd = std::max(static_cast<double>(duration_) - time_, 0.0);
      const bool reachesEnd = remaining >= toEnd;
      const double until = reachesEnd ? static_cast<double>(duration_) : time_ + remaining;
      if (emissionEnabled_) {
        EmitBurstsBetween(time_, until);
        // Counted from the cycle's clock, so rounding never loses or adds a particle over a cycle.
        Emit(static_cast<int>(std::floor(rateOverTime_ * until + 1e-6) - std::floor(rateOverTime_ * time_ + 1e-6)));
      }
      if (!reachesEnd) {
        time_ = until;
        break;
      }
      remaining -= toEnd;
      if (loop_) {
        time_ = 0;
      } else {
        time_ = duration_;
        cycleDone_ = true;
      }
    }
  }
  // A finished one-shot system stops once its last particle is gone.
  if (cycleDone_ && particles_.empty()) {
    playing_ = false;
    cycleDone_ = false;
    time_ = 0;
  }
}

void ParticleSystem::OnEnable() {
  system_ = RenderSystem::Current();
  if (system_) system_->Add(this);
  if (playOnAwake_) {
    // Play alone would ignore a system still marked as playing and merely resume a paused one;
    // stopping first makes it start from zero.
    Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
    Play(false);
  }
}

void ParticleSystem::OnDisable() {
  // Uses the pointer stored by OnEnable, so the system leaves the same render system it joined.
  if (system_) system_->Remove(this);
  system_ = nullptr;
}

}  // namespace Engine
