#pragma once
// The scene's aiming service: the on-screen crosshair and its auto-aim target, and the cast of
// every instantaneous shot (the player's from the camera through the crosshair, everyone else's
// from a point along a direction). A cast answers what was hit and whether it counts as an enemy
// of the shooter; weapons hurt only on an Enemy answer.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/core/math/Geometry.h"
#include "engine/core/math/Vector.h"
#include "game/ui/shop/WeaponNameList.h"

namespace Engine {
class Camera;
class GameObject;
class Image;
class RectTransform;
class Toggle;
class Transform;
}  // namespace Engine

namespace Game::Character {
class HitEntity;
class Player;
}  // namespace Game::Character

namespace Game::Weapons {
class RangedWeapon;
}

namespace Game::Character::CharacterController {

enum class TargetType { Enemy = 0, Default = 1, UseObject = 2, None = 3 };

// What a cast hit. One record, owned by the manager and overwritten by every cast: read it before
// the next one.
class CastResult {
 public:
  Engine::Ref<Engine::GameObject> TargetObject;
  Engine::Vector3 HitPosition;
  CharacterController::TargetType TargetType = CharacterController::TargetType::None;
  Engine::Ref<Character::HitEntity> HitEntity;
  Engine::Vector3 HitVector;
  float RayLength = 0;
};

class TargetManager : public Engine::Component {
 public:
  static constexpr float VehiclePierceRange = 4.0f;
  static constexpr const char* AutoAimKey = "AutoAim";

  // The manager registered when its object woke; null when none.
  static TargetManager* Instance();
  // The same, kept for the callers of the camera's and the rope's first days.
  static TargetManager* instance() { return Instance(); }

  Engine::LayerMask AimingLayerMask;
  Engine::LayerMask ShootingLayerMask;
  std::vector<Shop::WeaponNameList> weaponsWithoutAim;  // a scene setting nothing reads
  bool HideCrosshair = false;
  CastResult castResult;
  Engine::Ref<Engine::Image> CrosshairImage;
  Engine::Color CrosshairColor = Engine::Color(1, 1, 1, 1);
  Engine::Ref<Engine::RectTransform> CrosshairStart;
  float autoAimPositioningSpeed = 1;
  float aimingUpdateRate = 0.5f;
  Engine::Vector3 crosshairImagePosition;
  static inline int chatacterLayerNumber = -1;
  bool UseAutoAim = false;
  Engine::Ref<Engine::Toggle> AutoAimToggle;
  bool MoveCrosshair = true, ColorCrosshair = true;
  Engine::Ref<Engine::Transform> AutoAimTarget;
  Engine::Ref<Engine::Camera> Camera;
  Engine::Vector3 HumanoidWeaponHoldPosition{0, 1, 0};
  // The smoothed crosshair position on the screen (pixels, origin bottom-left); the rope aims there.
  Engine::Vector2 ropeAimPosition;
  Engine::Ref<Character::Player> player;
  Engine::Vector3 autoAimOffset;

  Engine::Vector2 RopeAimPosition() const { return ropeAimPosition; }
  // The auto-aim offset in the target's own axes; zero without a target.
  Engine::Vector3 TargetLocalOffset() const;
  Engine::Vector3 CurrCrosshairPosition() const;
  // The camera ray through the crosshair's rest position.
  Engine::Ray GetCameraScreenPointToRay() const;

  // The player's shot: from the weapon (the player's current ranged weapon when none is given)
  // towards what the crosshair covers. A distance of 0 or less is the camera's far clip.
  CastResult& ShootFromCamera(Character::HitEntity* owner, Engine::Vector3 scatterVector,
                              Weapons::RangedWeapon* customWeapon = nullptr);
  CastResult& ShootFromCamera(Character::HitEntity* owner, Engine::Vector3 scatterVector,
                              Engine::Vector3& shotDirVector, float maxShotDistance,
                              Weapons::RangedWeapon* customWeapon, bool humanoidShoot);
  // From the owner at hold height along the direction.
  CastResult& ShootAt(Character::HitEntity* owner, Engine::Vector3 direction, float maxShootDistance);
  CastResult& ShootFromAt(Character::HitEntity* owner, Engine::Vector3 fromPos, Engine::Vector3 direction,
                          float maxShootDistance);
  CastResult& CastWithRay(Character::HitEntity* owner, const Engine::Ray& ray, float maxDistance);

  void LoadAutoAim();
  void SaveAutoAim();
  // Bound to the on-screen toggle.
  void ChangeAutoAim();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void SlowUpdate();
  void UpdateCrosshair();
  float FarClip() const;
  Engine::Vector3 CrosshairStartPosition() const;
};

}  // namespace Game::Character::CharacterController

namespace Game::Weapons {
// The camera, the player and the rope reach the service from here too.
using Character::CharacterController::CastResult;
using Character::CharacterController::TargetManager;
using Character::CharacterController::TargetType;
}  // namespace Game::Weapons
