#pragma once
// The visible rope shot from the hero's hand. It only draws: it grows out of the hand as a coil
// (the material's "_Progress"), straightens into a line, and then stays fixed between hand and
// target or, after a miss, shrinks away. What it hits and what that does is the movement
// controller's business.
#include <memory>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/math/Vector.h"
#include "game/characters/rope/RopePoints.h"

namespace Engine {
class LineRenderer;
class Material;
class Transform;
}  // namespace Engine

namespace RopeNamespace {

enum class State { disabled = 0, increasing = 1, straightening = 2, decreasing = 3, dragDecreasing = 4, fail = 5 };

class Rope : public Engine::Component {
 public:
  static constexpr const char* ProgressProperty = "_Progress";
  static constexpr const char* ShaderName = "Vantage/Rope";
  // A new rope material: a colour and the drawn share of the line in "_Progress" (registers the
  // shader on first use).
  static std::shared_ptr<Engine::Material> CreateMaterial();

  Engine::Ref<Engine::Transform> HookPlaceholder;
  State state = State::disabled;
  float increasingTime = 0.5f;
  float straighteningTime = 0.5f;
  float dragDecreasingTime = 0.1f;
  float startTime = 0;
  bool failShoot = false;
  Engine::Vector3 staticTarget;
  Engine::Ref<Engine::Transform> movingTarget;
  Engine::Vector3 offset;
  std::shared_ptr<Engine::Material> mat;
  Engine::Ref<Engine::LineRenderer> lr;
  std::optional<RopePointsMaker> maker;
  float t = 0;

  Engine::Vector3 target() const;
  bool RopeEnabled() const;
  // useDelay is accepted and ignored: every shot starts at once.
  void ShootTarget(Engine::Vector3 point, float incTime, float strTime, bool useDelay);
  void ShootMovingTarget(Engine::Transform* target, Engine::Vector3 offset, float incTime, float strTime,
                         bool useDelay);
  void ShootFail(Engine::Vector3 direction, float maxDistance, float incTime, float strTime, bool useDelay);
  void Disable();
  void Decrease();
  void SetRopeExpandProgress(float n);

  void Start() override;
  void Update() override;

 private:
  void MoveToHand();
  void BeginShot(float distance);
  void EnsureStarted();
  bool started_ = false;
};

}  // namespace RopeNamespace
