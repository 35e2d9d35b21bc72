/*
 * Drives the rope as a state machine. A Shoot method puts the object at the hand, aims it and sets
 * the far end and durations, then BeginShot lays out the coil and stamps startTime. From there
 * Update leads increasing to straightening, then to decreasing, or to dragDecreasing when
 * failShoot is set. Line points are local to this object, so moving and turning its transform
 * carries the whole curve along.
 */
#include "game/characters/rope/Rope.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"

namespace RopeNamespace {

using Engine::Vector3;

std::shared_ptr<Engine::Material> Rope::CreateMaterial() {
  std::shared_ptr<Engine::Shader> shader = Engine::Shader::Find(ShaderName);
  if (!shader) {
    Engine::Shader::Defaults defaults;
    defaults.colors["_Color"] = Engine::Color(0.85f, 0.85f, 0.9f, 1);
    defaults.floats[ProgressProperty] = 0;
    shader = Engine::Shader::Register(ShaderName, Engine::RenderQueue::Geometry, defaults);
  }
  return std::make_shared<Engine::Material>(shader);
}

Vector3 Rope::target() const {
  if (const Engine::Transform* m = movingTarget.Get()) return m->Position() + offset;
  return staticTarget;
}

bool Rope::RopeEnabled() const {
  const Engine::LineRenderer* l = lr.Get();
  return l && l->Enabled();
}

// A shot may come before the engine has called Start, and BeginShot dereferences maker unchecked.
// The started_ flag keeps the later Start from hiding a rope already in flight.
void Rope::EnsureStarted() {
  if (!started_) Start();
}

void Rope::Start() {
  if (started_) return;
  started_ = true;
  state = State::disabled;
  lr = GetComponent<Engine::LineRenderer>();
  // Ten steps of 0.1 turn 10 * 0.6283185 = 6.283185 radians, one full turn per unit of length; a
  // coil of the full 20 units starts with a radius near 0.1.
  maker.emplace(0.6283185f, 0.1f, 20.0f, 0.1f);
  if (Engine::LineRenderer* l = lr.Get()) {
    mat = l->sharedMaterial();
    l->SetEnabled(false);
  }
}

void Rope::MoveToHand() {
  if (const Engine::Transform* hand = HookPlaceholder.Get()) transform()->SetPosition(hand->Position());
}

void Rope::BeginShot(float distance) {
  const std::vector<Vector3>& points = maker->CreateCurve(distance);
  startTime = Engine::Time::GameTime();
  if (Engine::LineRenderer* l = lr.Get()) {
    l->SetPositions(points);
    l->SetEnabled(true);
  }
  state = State::increasing;
}

void Rope::ShootTarget(Vector3 point, float incTime, float strTime, bool /*useDelay*/) {
  EnsureStarted();
  MoveToHand();
  transform()->LookAt(point);
  // target() prefers a live moving target, so an old one must go before staticTarget can count.
  movingTarget.Reset();
  const float d = Vector3::Distance(transform()->Position(), point);
  if (d <= 1) return;
  staticTarget = point;
  failShoot = false;
  increasingTime = incTime;
  straighteningTime = strTime;
  BeginShot(d);
}

void Rope::ShootMovingTarget(Engine::Transform* targetTransform, Vector3 targetOffset, float incTime, float strTime,
                             bool /*useDelay*/) {
  EnsureStarted();
  MoveToHand();
  if (targetTransform) transform()->LookAt(targetTransform->Position());
  movingTarget = targetTransform;
  offset = targetOffset;
  failShoot = false;
  increasingTime = incTime;
  straighteningTime = strTime;
  BeginShot(Vector3::Distance(transform()->Position(), target()));
}

void Rope::ShootFail(Vector3 direction, float maxDistance, float incTime, float strTime, bool /*useDelay*/) {
  EnsureStarted();
  failShoot = true;
  MoveToHand();
  if (direction.SqrMagnitude() > 0) transform()->SetForward(direction);
  // The end stays maxDistance ahead of the hand along the fixed world direction.
  movingTarget = transform();
  // The length is maxDistance only for a unit direction: (0, 0, 2) with 10 would reach 20.
  offset = direction * maxDistance;
  increasingTime = incTime;
  straighteningTime = strTime;
  BeginShot(Vector3::Distance(transform()->Position(), target()));
}

void Rope::Disable() {
  EnsureStarted();
  state = State::disabled;
  if (Engine::LineRenderer* l = lr.Get()) l->SetEnabled(false);
}

void Rope::Decrease() {
  startTime = Engine::Time::GameTime();
  state = State::dragDecreasing;
}

void Rope::SetRopeExpandProgress(float n) {
  if (mat) mat->SetFloat(ProgressProperty, n);
}

void Rope::Update() {
  if (state == State::disabled || state == State::fail) return;
  MoveToHand();
  const Vector3 end = target();
  // Skips aiming when hand and end nearly coincide (closer than 0.00001), where no direction is
  // defined.
  if ((end - transform()->Position()).SqrMagnitude() > 1e-10f) transform()->LookAt(end);
  const float now = Engine::Time::GameTime();
  Engine::LineRenderer* l = lr.Get();
  switch (state) {
    case State::increasing:
      t = std::clamp((now - startTime) / increasingTime, 0.0f, 1.0f);
      SetRopeExpandProgress(t);
      if (t >= 1) state = State::straightening;
      break;
    case State::straightening:
      // Both phases count from startTime, so the first one's length is taken off: with 0.5 for
      // each, 0.75 seconds after the shot gives t = 0.5 and half the coil's radius.
      t = std::clamp((now - startTime - increasingTime) / straighteningTime, 0.0f, 1.0f);
      if (l) l->SetPositions(maker->straighteningPoints(t));
      if (t >= 1) {
        state = failShoot ? State::dragDecreasing : State::decreasing;
        if (l) {
          // A straight rope needs two points; the near one stays at the local origin, and the
          // decreasing case rewrites the far one each frame.
          l->SetPositionCount(2);
          l->SetPosition(0, Vector3::Zero());
        }
      }
      break;
    case State::decreasing:
      if (l) l->SetPosition(1, transform()->InverseTransformPoint(end));
      break;
    case State::dragDecreasing:
      t = std::clamp((now - startTime) / dragDecreasingTime, 0.0f, 1.0f);
      SetRopeExpandProgress(1 - t);
      if (t >= 1) Disable();
      break;
    default:
      break;
  }
}

}  // namespace RopeNamespace
