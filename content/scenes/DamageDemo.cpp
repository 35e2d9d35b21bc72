#include "content/scenes/DamageDemo.h"

#include "content/settings/ProjectLayers.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/characters/damage/DPSMeter.h"
#include "game/characters/sensors/DontGoTrowBuilding.h"
#include "game/characters/sensors/SurfaceSensor.h"
#include "game/weapons/effects/HitEffects.h"

namespace Content {

using namespace Engine;

namespace {

GameObject* Box(const char* name, Transform* parent, Vector3 position, Vector3 size, bool trigger,
                Vector3 centre = {}) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform()->SetPosition(position);
  auto* box = go->AddComponent<BoxCollider>();
  box->SetSize(size);
  box->SetCenter(centre);
  box->SetIsTrigger(trigger);
  return go;
}

// A drawn part of the pond, with no collider: the trigger alone says who is in the water.
GameObject* PondPart(const char* name, Transform* pond, Vector3 at, Vector3 size, std::shared_ptr<Material> look) {
  GameObject* go = CreatePrimitive(PrimitiveType::Cube);
  go->SetName(name);
  go->transform()->SetParent(pond, false);
  go->transform()->SetLocalPosition(at);
  go->transform()->SetLocalScale(size);
  go->GetComponent<MeshRenderer>()->SetSharedMaterial(std::move(look));
  return go;
}

// The pond as the player sees it: a water surface at the volume's top over a stone basin standing
// on the ground (its bed `water.y` below the surface), walls a little above the water. The basin
// is drawn only: the demo walk wades straight in, as it always has.
void BuildPondLook(Transform* pond, Vector3 water) {
  auto stone = Material::Create("Standard");
  stone->SetName("Pond Stone");
  stone->SetColor(Color(0.52f, 0.5f, 0.46f, 1));
  auto bed = Material::Create("Standard");
  bed->SetName("Pond Bed");
  bed->SetColor(Color(0.24f, 0.26f, 0.2f, 1));
  auto surfaceLook = Material::Create("Water");
  surfaceLook->SetName("Pond Water");
  surfaceLook->SetFloat("_DepthFade", water.y);
  const float wall = 0.35f, rim = 0.25f, h = water.y + rim, y = -water.y + h / 2;
  PondPart("BasinBed", pond, {0, -water.y + 0.01f, 0}, {water.x, 0.02f, water.z}, bed);
  const float ox = (water.x + wall) / 2, oz = (water.z + wall) / 2;
  PondPart("BasinNorth", pond, {0, y, oz}, {water.x + 2 * wall, h, wall}, stone);
  PondPart("BasinSouth", pond, {0, y, -oz}, {water.x + 2 * wall, h, wall}, stone);
  PondPart("BasinEast", pond, {ox, y, 0}, {wall, h, water.z}, stone);
  PondPart("BasinWest", pond, {-ox, y, 0}, {wall, h, water.z}, stone);
  // The plane primitive is 10 m square, facing up.
  GameObject* surface = CreatePrimitive(PrimitiveType::Plane);
  surface->SetName("Surface");
  surface->SetLayer(Layer::Water);
  surface->transform()->SetParent(pond, false);
  surface->transform()->SetLocalScale({water.x / 10, 1, water.z / 10});
  auto* r = surface->GetComponent<MeshRenderer>();
  r->SetSharedMaterial(surfaceLook);
  r->SetShadowCasting(ShadowCastingMode::Off);
}

// An effect object with one emitter that plays only when the effect asks.
template <class T>
void HitEffect(const char* name, Color colour) {
  GameObject* go = GameObject::Create(name);
  GameObject* emitter = GameObject::Create(std::string(name) + "Emitter", go->transform());
  auto* ps = emitter->AddComponent<ParticleSystem>();
  ps->SetPlayOnAwake(false);
  ps->SetLoop(false);
  ps->SetDuration(0.2f);
  ps->SetStartLifetime(0.4f);
  ps->SetStartSpeed(2);
  ps->SetStartSize(0.1f);
  ps->SetStartColor(colour);
  ps->SetRateOverTime(0);
  ps->SetBursts({{0, 12}});
  ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  go->AddComponent<T>();
}

}  // namespace

void BuildDamageDemo(GameObject* hero, GameObject* city) {
  // Where the demo walk ends: a pond ahead of the start, past the ledge, its origin on the surface,
  // 2 m deep, so the hero who wades in swims.
  const Vector3 start = hero->transform()->Position();
  GameObject* pond = Box("Pond", nullptr, start + Vector3{0, 2, 56}, {8, 3, 8}, true, {0, -1.5f, 0});
  pond->SetLayer(Layer::Water);
  BuildPondLook(pond->transform(), {8, 2, 8});

  // Every building's inner volume puts a player who got inside back on the street.
  if (Transform* buildings = city ? city->transform()->Find("Buildings") : nullptr) {
    for (Transform* t : buildings->GetComponentsInChildren<Transform>())
      if (t->gameObject()->Name() == "DontGoTrowBuilding")
        t->gameObject()->AddComponent<Game::Character::DontGoTrowBuilding>();
  }

  HitEffect<Game::Character::Extras::BloodHitEffect>("BloodHitEffect", Color(0.6f, 0.05f, 0.05f, 1));
  HitEffect<Game::Character::Extras::SparksHitEffect>("SparksHitEffect", Color(1, 0.85f, 0.4f, 1));
}

void BuildYardDamageMeter(Transform* yard) {
  // A light crate on the car's first leg, toward its first corner: the car knocks it about and the
  // meter sums the hits.
  GameObject* meter = GameObject::Create("YardDamageMeter", yard);
  meter->transform()->SetLocalPosition({6.7f, 0.5f, 8});
  meter->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
  meter->AddComponent<Rigidbody>()->SetMass(40);
  auto* dps = meter->AddComponent<Game::Character::DPSMeter>();
  dps->time = 5;
  dps->HitEffect = Game::Character::HitEffectType::Sparks;
}

}  // namespace Content
