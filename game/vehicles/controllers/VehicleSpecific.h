#pragma once
// A vehicle's interior, lent from the pool while it is driven or a door opens: the driver's
// skeleton and status points, the cabin's size, and for cars the door animator, lights and sounds.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/math/Vector.h"
#include "game/foundation/pool/IInitable.h"

namespace Engine {
class Animator;
class AudioClip;
class Renderer;
class Transform;
}  // namespace Engine

namespace Game::Vehicle {

class VehicleSpecific : public Engine::Component {
 public:
  std::string Name;  // the vehicle model's name
  Engine::Ref<Engine::Transform> Skeleton;
  Engine::Ref<Engine::Transform> SkeletonDead;
  Engine::Vector3 DriverStatusPosition;
  Engine::Vector3 DriverStatusRotation;
  Engine::Ref<Engine::Transform> PlayerOnlySkeleton;
  Engine::Ref<Engine::Transform> PlayerOnlyDeadSkeleton;
  Engine::Vector3 PlayerDriverStatusPosition;
  Engine::Vector3 PlayerDriverStatusRotation;
  bool ShowDriverStatusesPoint = false;
  Engine::Ref<Engine::Transform> playerSkeletonInHierarchy;
  Engine::Ref<Engine::Transform> skeletonInHierarchy;
  bool skeletonsFound = false;
  float MaxLength = 3;
  float MaxHeight = 2;
  float MaxWidth = 2.5f;
  bool HasRadio = true;
  float forceGetOutAnimationLength = 3;
  // Tuning values of the interior that the car controller does not read; it has its own.
  int PullForce = 300000;
  int EngineTorque = 10000;
  int RotateForce = 10000;
  float BrakeTorque = 50;
  int SteerMaxAngle = 60;
  Engine::Vector3 ArrowPosOffset;

  Engine::Transform* PlayerSkeleton() const;
  Engine::Transform* PlayerDeadSkeleton() const;
};

class CarSpecific : public VehicleSpecific, public GlobalComponent::IInitable {
 public:
  static constexpr const char* LeftDoorOpenTrigger = "LeftOpen";
  static constexpr const char* RightDoorOpenTrigger = "RightOpen";
  static constexpr const char* EnterInCarAnimatorBool = "EnterInCar";

  Engine::Ref<Engine::Animator> CarAnimator;
  float GetOutAnimationTime = 3;
  float PitchOffset = 0;
  std::vector<Engine::Ref<Engine::GameObject>> Taillights;
  std::shared_ptr<Engine::AudioClip> GearShiftSound;
  std::vector<std::shared_ptr<Engine::AudioClip>> EngineSounds;
  std::shared_ptr<Engine::AudioClip> BrakeSound;
  std::vector<Engine::Ref<Engine::Renderer>> BodyRenderers;

  // Lent: paints the cabin like the player's car. Returned: back to the template's pose.
  void Init() override;
  void DeInit() override;
};

}  // namespace Game::Vehicle
