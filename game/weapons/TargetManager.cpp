/*
 * Casts instantaneous shots and steers the crosshair. ShootFromCamera, ShootAt and ShootFromAt
 * each build a ray and end in CastWithRay, which judges the hit and fills the one shared
 * castResult. Beside that, SlowUpdate picks an auto-aim target at intervals and Update eases the
 * crosshair image towards it. The two meet in ShootFromCamera, which looks through the image's
 * current position, so a crosshair moved by auto-aim also moves the player's shots.
 */
#include "game/weapons/TargetManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/camera/CameraManager.h"
#include "game/characters/damage/HitEntity.h"
#include "game/characters/factions/FactionsManager.h"
#include "game/characters/movement/AnimationController.h"
#include "game/characters/player/Player.h"
#include "game/characters/player/PlayerInteractionsManager.h"
#include "game/characters/player/PlayerManager.h"
#include "game/foundation/profile/BaseProfile.h"
#include "game/vehicles/VehicleStatus.h"
#include "game/weapons/RangedWeapon.h"
#include "game/weapons/WeaponController.h"

namespace Game::Character::CharacterController {

using Engine::Physics;
using Engine::Ray;
using Engine::RaycastHit;
using Engine::Vector2;
using Engine::Vector3;

namespace {
using Registry = Engine::SceneSingleton<TargetManager>;
// Without a camera the far clip has no source; shots then reach this far.
constexpr float kFarClipWithoutCamera = 1000;

// The nearest hit that is not one of the body's own colliders. The camera looks over its hero's
// shoulder, or straight through it: the hero is never what the crosshair points at.
bool CastPast(const Ray& ray, float distance, Engine::LayerMask mask, const HitEntity* body, RaycastHit& out) {
  // Takes the first acceptable hit in the order RaycastAll returns them. With a null body nothing
  // is skipped as the shooter's own, and out is left untouched when the answer is false.
  for (const RaycastHit& hit : Physics::RaycastAll(ray, distance, mask)) {
    if (!hit.collider) continue;
    if (body && hit.collider->gameObject()->GetComponent<HitEntity>() == body) continue;
    out = hit;
    return true;
  }
  return false;
}

}  // namespace

// Asked every step by the animator and the guns: no scene search when there is none.
TargetManager* TargetManager::Instance() { return Registry::Registered(); }

void TargetManager::Awake() {
  Registry::Register(this);
  chatacterLayerNumber = Engine::Layers::NameToLayer("Character");
}

void TargetManager::OnDestroy() { Registry::Unregister(this); }

void TargetManager::Start() {
  if (auto* hub = PlayerInteractionsManager::Instance()) player = hub->Player();
  castResult = CastResult{};
  // A camera already set is kept; the camera manager's is only the fallback.
  if (!Camera)
    if (const CameraManager* cameras = CameraManager::Instance()) Camera = cameras->ViewCamera.Get();
  if (!CrosshairImage) Engine::Log::Warning("Crosshair Image is not set!");
  // Auto-aim needs both the image and its rest position. Without either, SlowUpdate is never
  // scheduled and the stored setting is not read.
  if (CrosshairImage && CrosshairStart) {
    // Both positions begin at rest, so the crosshair does not slide in from the screen corner.
    crosshairImagePosition = CrosshairStartPosition();
    ropeAimPosition = {crosshairImagePosition.x, crosshairImagePosition.y};
    InvokeRepeating("SlowUpdate", 0, aimingUpdateRate, [this] { SlowUpdate(); });
    LoadAutoAim();
  } else {
    UseAutoAim = false;
  }
}

float TargetManager::FarClip() const {
  const Engine::Camera* cam = Camera.Get();
  return cam ? cam->FarClipPlane() : kFarClipWithoutCamera;
}

Vector3 TargetManager::CrosshairStartPosition() const {
  if (Engine::RectTransform* start = CrosshairStart.Get()) return start->transform()->Position();
  // With no rest marker the screen centre serves: 1920 by 1080 gives (960, 540).
  return {Engine::Screen::Width() * 0.5f, Engine::Screen::Height() * 0.5f, 0};
}

Vector3 TargetManager::CurrCrosshairPosition() const {
  if (const Engine::Image* image = CrosshairImage.Get()) return image->transform()->Position();
  return CrosshairStartPosition();
}

Vector3 TargetManager::TargetLocalOffset() const {
  const Engine::Transform* target = AutoAimTarget.Get();
  if (!target) return Vector3::Zero();
  // The offset turns with the target: an offset of (0, 1.5, 0) stays 1.5 along the target's own up
  // axis even when it leans.
  return target->Right() * autoAimOffset.x + target->Up() * autoAimOffset.y + target->Forward() * autoAimOffset.z;
}

Ray TargetManager::GetCameraScreenPointToRay() const {
  const Engine::Camera* cam = Camera.Get();
  // Without a camera the ray starts at the world origin and points forward, so callers still get a
  // usable ray.
  if (!cam) return Ray(Vector3::Zero(), Vector3::Forward());
  return cam->ScreenPointToRay(CrosshairStartPosition());
}

// ---- casting

CastResult& TargetManager::CastWithRay(HitEntity* owner, const Ray& ray, float maxDistance) {
  if (maxDistance <= 0) maxDistance = FarClip();
  CastResult& r = castResult;
  // The shared record is reset and then filled in as a miss, so the early return below is already
  // complete: a 100 unit cast reports a point 100 units along the ray. This needs a direction of
  // length 1.
  r = CastResult{};
  r.TargetType = TargetType::None;
  r.HitVector = ray.direction;
  r.RayLength = maxDistance;
  r.HitPosition = ray.origin + ray.direction * maxDistance;
  RaycastHit hit;
  if (!Physics::Raycast(ray, hit, maxDistance, ShootingLayerMask) || !hit.collider) return r;
  Engine::GameObject* object = hit.collider->gameObject();
  r.TargetObject = object;
  r.TargetType = TargetType::Default;
  r.HitPosition = hit.point;
  r.RayLength = Vector3::Distance(ray.origin, hit.point);
  HitEntity* entity = object->GetComponent<HitEntity>();
  // This cast does not skip the shooter's body. If that is what it meets, the shot stops there as
  // Default with no HitEntity, and nobody is hurt.
  if (entity && entity == owner) return r;
  r.HitEntity = entity;
  // A dead entity is still reported in HitEntity, but the type stays Default, so weapons deal it
  // no damage. The same holds for a friendly one below.
  if (!entity || entity->IsDead()) return r;
  // A shot without an owner is judged as coming from NoneFaction.
  const Faction ownerFaction = owner ? owner->Faction : Faction::NoneFaction;
  if (FactionsManager::Instance().GetRelations(ownerFaction, entity->Faction) == Relations::Friendly) return r;
  r.TargetType = TargetType::Enemy;
  // A shot at a car goes on through it to whoever sits inside.
  if (dynamic_cast<Vehicle::VehicleStatus*>(entity)) {
    // The second ray starts where the first met the vehicle, reaches VehiclePierceRange further
    // and sees only the character layer, so the bodywork cannot stop it.
    RaycastHit inside;
    if (chatacterLayerNumber >= 0 &&
        Physics::Raycast(Ray(hit.point, ray.direction), inside, VehiclePierceRange,
                         Engine::LayerMask::Of(chatacterLayerNumber)) &&
        inside.collider)
      if (HitEntity* passenger = inside.collider->gameObject()->GetComponent<HitEntity>()) {
        // Only the point and the entity change to the passenger. TargetObject and RayLength still
        // describe the vehicle, so a trace ends at its surface, and the Enemy verdict is the one
        // reached for the vehicle.
        r.HitPosition = inside.point;
        r.HitEntity = passenger;
      }
  }
  return r;
}

CastResult& TargetManager::ShootFromCamera(HitEntity* owner, Vector3 scatterVector,
                                           Weapons::RangedWeapon* customWeapon) {
  Vector3 discarded;
  // Without a weapon the distance is 0, which the longer overload turns into the far clip.
  return ShootFromCamera(owner, scatterVector, discarded, customWeapon ? customWeapon->AttackDistance : 0, customWeapon,
                         false);
}

CastResult& TargetManager::ShootFromCamera(HitEntity* owner, Vector3 scatterVector, Vector3& shotDirVector,
                                           float maxShotDistance, Weapons::RangedWeapon* customWeapon,
                                           bool humanoidShoot) {
  const float far = FarClip();
  if (maxShotDistance <= 0) maxShotDistance = far;
  // The player's current weapon steps in when none is given; the dynamic_cast leaves null if it is
  // not a ranged one.
  Weapons::RangedWeapon* weapon = customWeapon;
  if (!weapon)
    if (Player* p = player.Get())
      if (Weapons::WeaponController* wc = p->GetWeaponController())
        weapon = dynamic_cast<Weapons::RangedWeapon*>(wc->CurrentWeapon());
  const Engine::Camera* cam = Camera.Get();
  const Ray view = cam ? cam->ScreenPointToRay(CurrCrosshairPosition()) : Ray(Vector3::Zero(), Vector3::Forward());
  RaycastHit aimHit;
  // The aim point is searched out to the far clip, not the weapon's range, so the direction is
  // right even when the target is too far to hit. Open sky gives the point at the far end of the
  // view.
  const Vector3 aimPoint = CastPast(view, far, ShootingLayerMask, owner, aimHit) ? aimHit.point : view.GetPoint(far);

  const Engine::Transform* muzzle = weapon ? weapon->Muzzle.Get() : nullptr;
  const Engine::Transform* ownerTransform = owner ? owner->transform() : nullptr;
  Vector3 origin = view.origin;
  Vector3 muzzleForward = view.direction;
  if (muzzle) {
    origin = muzzle->Position();
    muzzleForward = muzzle->Forward();
    if (humanoidShoot && ownerTransform) {
      const Vector3 local = ownerTransform->InverseTransformPoint(origin);
      // Keeps the muzzle's sideways offset but moves the start to hold height in the body's own
      // plane: a local muzzle of (0.3, 1.4, 0.8) becomes (0.3, 1, 0) at the default height.
      // Something standing closer than the barrel's tip is then still in front of the ray.
      origin = ownerTransform->TransformPoint({local.x, HumanoidWeaponHoldPosition.y, 0});
    }
  } else if (ownerTransform) {
    // No gun or no muzzle: the shot leaves the owner at hold height, as a shot along a direction does.
    origin = ownerTransform->Position() + HumanoidWeaponHoldPosition;
    muzzleForward = ownerTransform->Forward();
  }
  Vector3 direction = (aimPoint - origin).Normalized();
  const bool ignoreMuzzle = weapon && weapon->IgnoreMuzzleDirection;
  // An aim point behind the muzzle would send the shot backwards. With a forward of (0, 0, 1) and
  // a direction of (0.6, 0, -0.8) the dot product is -0.8, so the view's direction is used, unless
  // the weapon ignores its muzzle direction.
  if (!ignoreMuzzle && Vector3::Dot(direction, muzzleForward) < 0) direction = view.direction;
  // Scatter is added to a unit vector, which gives its radius the meaning of a tangent; the sum is
  // then brought back to length 1 for the cast.
  direction = (direction + scatterVector).Normalized();
  shotDirVector = direction;
  return CastWithRay(owner, Ray(origin, direction), maxShotDistance);
}

CastResult& TargetManager::ShootAt(HitEntity* owner, Vector3 direction, float maxShootDistance) {
  // The hold offset is added in world axes and does not turn with the owner.
  const Vector3 from = (owner ? owner->transform()->Position() : Vector3::Zero()) + HumanoidWeaponHoldPosition;
  return CastWithRay(owner, Ray(from, direction.Normalized()), maxShootDistance);
}

CastResult& TargetManager::ShootFromAt(HitEntity* owner, Vector3 fromPos, Vector3 direction, float maxShootDistance) {
  return CastWithRay(owner, Ray(fromPos, direction.Normalized()), maxShootDistance);
}

// ---- auto-aim and the crosshair

void TargetManager::SlowUpdate() {
  // Cleared first, so each early return below leaves no target behind.
  AutoAimTarget = nullptr;
  if (!Enabled() || !Camera) return;
  RaycastHit hit;
  // Looks through the rest position, not the moved image; otherwise a crosshair drawn to a target
  // would keep choosing that same target.
  if (!CastPast(GetCameraScreenPointToRay(), FarClip(), AimingLayerMask, player.Get(), hit)) return;
  HitEntity* entity = hit.collider->gameObject()->GetComponent<HitEntity>();
  if (!entity || entity->IsDead()) return;
  AutoAimTarget = entity->transform();
  autoAimOffset = entity->NpcShootVectorOffset;
}

void TargetManager::Update() {
  const PlayerManager* players = PlayerManager::Instance();
  const ::AnimationController* animation = players ? players->DefaulAnimationController() : nullptr;
  // Runs each frame, so a target found by SlowUpdate is dropped at once when the player is not
  // aiming, and aiming again waits for the next SlowUpdate.
  if (!animation || !animation->IsAming()) AutoAimTarget = nullptr;
  // The share of the remaining way covered this frame: speed 1 at 0.02 seconds moves 2 percent.
  // The clamp stops a long frame from overshooting.
  const float t = Engine::Mathf::Clamp01(autoAimPositioningSpeed * Engine::Time::DeltaTime());
  ropeAimPosition = Vector2::Lerp(ropeAimPosition, {crosshairImagePosition.x, crosshairImagePosition.y}, t);
  if (UseAutoAim)
    if (Engine::Image* image = CrosshairImage.Get())
      image->transform()->SetPosition({ropeAimPosition.x, ropeAimPosition.y, 0});
  // Comes after the easing, so the goal it sets is followed from the next frame on.
  UpdateCrosshair();
}

void TargetManager::UpdateCrosshair() {
  Engine::Image* image = CrosshairImage.Get();
  if (HideCrosshair) {
    if (image) image->SetEnabled(false);
    return;
  }
  if (image) image->SetEnabled(true);
  const Engine::Transform* target = AutoAimTarget.Get();
  Engine::Color colour = CrosshairColor;
  if (!target) {
    crosshairImagePosition = CrosshairStartPosition();
  } else {
    const Engine::Camera* cam = Camera.Get();
    crosshairImagePosition = MoveCrosshair && cam ? cam->WorldToScreenPoint(target->Position() + TargetLocalOffset())
                                                  : CrosshairStartPosition();
    // The red tint needs auto-aim switched on, although a target may be held without it.
    if (ColorCrosshair && UseAutoAim) colour = Engine::Color(1, 0, 0, 1);
  }
  if (image) image->color = colour;
}

void TargetManager::LoadAutoAim() {
  UseAutoAim = BaseProfile::ResolveValue<bool>(AutoAimKey, true);
  // Setting the toggle silently matters: a notification would reach ChangeAutoAim, which is bound
  // to it, and flip the setting back.
  if (Engine::Toggle* toggle = AutoAimToggle.Get()) toggle->SetIsOnWithoutNotify(UseAutoAim);
}

void TargetManager::SaveAutoAim() { BaseProfile::StoreValue(UseAutoAim, AutoAimKey); }

void TargetManager::ChangeAutoAim() {
  UseAutoAim = !UseAutoAim;
  if (Engine::Toggle* toggle = AutoAimToggle.Get()) toggle->SetIsOnWithoutNotify(UseAutoAim);
  // With auto-aim off Update no longer moves the image, so it is put back at rest here instead of
  // staying where the last target drew it.
  if (Engine::Image* image = CrosshairImage.Get()) image->transform()->SetPosition(CrosshairStartPosition());
  SaveAutoAim();
}

}  // namespace Game::Character::CharacterController
