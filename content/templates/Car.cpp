#include "content/templates/Car.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/settings/ProjectLayers.h"
#include "engine/animation/AnimationLibrary.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/characters/sensors/WaterSensor.h"
#include "game/vehicles/DrivableCar.h"
#include "game/vehicles/VehicleStatus.h"
#include "game/vehicles/controllers/CarController.h"
#include "game/vehicles/controllers/SimpleWheelController.h"
#include "game/vehicles/controllers/SteeringWheels.h"
#include "game/vehicles/controllers/VehicleSpecific.h"
#include "game/vehicles/sound/VehicleSound.h"

namespace Content {

using namespace Engine;
using namespace Game::Vehicle;

namespace {

// The car's values, in one place.
struct CarValues {
  // Heavy enough that the driving forces (pull, steering, anti-roll) are a car's, not a toy's.
  float mass = 5000;
  float drag = 0.1f;
  float angularDrag = 0.5f;
  float health = 300;
  Vector3 bodySize{1.8f, 0.8f, 4};
  Vector3 bodyCentre{0, 0.6f, 0};
  Vector3 substrateSize{1.7f, 0.4f, 3.4f};
  Vector3 substrateCentre{0, 0.2f, 0};
  Vector3 centreOfMass{0, 0.3f, 0.1f};
  float wheelRadius = 0.35f;
  float suspension = 0.3f;
  float spring = 50000;
  float damper = 6250;
  float wheelHeight = 0.6f;
  float track = 0.8f;      // half the distance between left and right wheels
  float wheelBase = 1.4f;  // half the distance between front and rear wheels
  Vector3 driverSeat{-0.4f, 0.5f, 0.2f};
  // Beyond the half width of the obstacle the car carves (its interaction box) and the walker's
  // radius, so the walk to a door can end there.
  float doorPointSide = 2.0f;
  float exitDistance = 1.6f;
  Vector3 interactionBox{3, 2, 5};
  float maxSpeed = 100;  // km/h before the driving-speed upgrade
  float acceleration = 1.5f;
  float speedForImpact = 7;
  float damagePerSpeed = 10;
  float getOutAnimationTime = 1.5f;
  float pitchOffset = 0;
  float minFriction = 0.05f;
  float standardFriction = 0.6f;
  Color paints[3] = {Color(0.75f, 0.12f, 0.1f), Color(0.12f, 0.3f, 0.75f), Color(0.9f, 0.75f, 0.15f)};
  const char* engineByGear[7] = {"car_engine_low",  "car_engine_low",  "car_engine_mid", "car_engine_mid",
                                 "car_engine_high", "car_engine_high", "car_engine_high"};
};

const CarValues kCar;

// The car's looks, in the body's frame (x right, y up from the ground of a parked car, z forward).
// Looks only: none has a collider, so the body weighs and collides as its boxes above say.
struct CarLooks {
  // The lower hull above the wheels, and the sills between them: the gaps before and behind a sill
  // are the wheel arches.
  Vector3 hullCentre{0, 0.735f, 0}, hullSize{1.76f, 0.37f, 4};
  Vector3 sillCentre{0, 0.43f, 0}, sillSize{1.72f, 0.26f, 1.96f};
  // The cabin's side outline (z, y), rear bottom to front bottom, and its half width.
  float cabinRearBottom[2] = {-1.2f, 0.92f};
  float cabinRearTop[2] = {-0.9f, 1.42f};
  float cabinFrontTop[2] = {0.4f, 1.42f};
  float cabinFrontBottom[2] = {0.95f, 0.92f};
  float cabinHalfWidth = 0.76f;
  // Glass stands this far off the cabin and leaves this much of each face's edges (fractions).
  float glassLift = 0.01f;
  float glassEdge = 0.08f;
  float pillarHalf = 0.03f;  // half the middle pillar's width, a fraction of the side
  Vector3 bumperSize{1.8f, 0.22f, 0.14f};
  float bumperHeight = 0.42f;
  Vector3 lampSize{0.3f, 0.12f, 0.03f};
  float lampSide = 0.62f, lampHeight = 0.76f;
  Vector3 grilleSize{0.7f, 0.14f, 0.02f};
  float grilleHeight = 0.66f;
  float tyreWidth = 0.26f;
  float rimDiameter = 0.42f;
  int wheelSegments = 20;
  int spokes = 5;
  Color glass{0.06f, 0.08f, 0.1f};
  Color trim{0.12f, 0.12f, 0.13f};
  Color tyre{0.06f, 0.06f, 0.06f};
  Color rim{0.72f, 0.74f, 0.78f};
  float spokeShade = 0.45f;  // the rim's gaps between the spokes, so its turning shows
  Color headlight{1, 0.97f, 0.85f}, headlightGlow{0.9f, 0.86f, 0.7f};
  Color taillight{0.55f, 0.03f, 0.03f}, taillightGlow{0.35f, 0, 0};
  Color brakeLight{1, 0.1f, 0.08f}, brakeLightGlow{1, 0.06f, 0.04f};
  // The interior's doors: body-painted skins just off the hull's sides, hinged at their front edge.
  Vector3 doorHinge{0.885f, 0.62f, 0.95f};
  Vector3 doorSize{0.02f, 0.5f, 1.15f};
};

const CarLooks kLooks;

std::shared_ptr<Material> Paint(const std::string& name, Color c) {
  auto m = Material::Create("Standard");
  m->SetName(name);
  m->SetColor(c);
  return m;
}

// A lamp: lit like the rest, and glowing of its own.
std::shared_ptr<Material> Glow(const std::string& name, Color c, Color glow) {
  auto m = Paint(name, c);
  m->SetColor("_EmissionColor", glow);
  return m;
}

// Flat-shaded faces for the car's own meshes.
class MeshParts {
 public:
  // Four corners of a flat face, wound for the side `outward` points to.
  void Quad(std::array<Vector3, 4> q, Vector3 outward, Color shade = Color::White()) {
    // The engine's meshes wind clockwise seen from the front.
    if (Vector3::Dot(Vector3::Cross(q[1] - q[0], q[3] - q[0]), outward) < 0) std::swap(q[1], q[3]);
    const Vector3 normal = Vector3::Cross(q[1] - q[0], q[3] - q[0]).Normalized();
    const int base = static_cast<int>(vertices_.size());
    for (const Vector3& p : q) Add(p, normal, shade);
    triangles_.insert(triangles_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  void Triangle(std::array<Vector3, 3> t, Vector3 outward, Color shade) {
    if (Vector3::Dot(Vector3::Cross(t[1] - t[0], t[2] - t[0]), outward) < 0) std::swap(t[1], t[2]);
    const Vector3 normal = Vector3::Cross(t[1] - t[0], t[2] - t[0]).Normalized();
    const int base = static_cast<int>(vertices_.size());
    for (const Vector3& p : t) Add(p, normal, shade);
    triangles_.insert(triangles_.end(), {base, base + 1, base + 2});
  }
  std::shared_ptr<Mesh> Make(std::string name) {
    auto mesh = std::make_shared<Mesh>(std::move(name));
    mesh->SetVertices(std::move(vertices_));
    mesh->SetNormals(std::move(normals_));
    mesh->SetColors(std::move(colours_));
    mesh->SetTriangles(std::move(triangles_));
    return mesh;
  }

 private:
  void Add(Vector3 p, Vector3 n, Color c) {
    vertices_.push_back(p);
    normals_.push_back(n);
    colours_.push_back(c);
  }
  std::vector<Vector3> vertices_, normals_;
  std::vector<Color> colours_;
  std::vector<int> triangles_;
};

// A cylinder 1 across and 1 long along y; its end caps' wedges alternate between white and
// `gapShade` in `spokes` pairs, so a turning wheel shows it turns.
std::shared_ptr<Mesh> CylinderMesh(const char* name, int segments, int spokes, float gapShade) {
  MeshParts parts;
  const float r = 0.5f;
  auto rim = [&](int i, float y) {
    const float a = 2 * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
    return Vector3{r * std::cos(a), y, r * std::sin(a)};
  };
  for (int i = 0; i < segments; ++i) {
    const Vector3 a0 = rim(i, -r), a1 = rim(i + 1, -r), b0 = rim(i, r), b1 = rim(i + 1, r);
    const Vector3 out = (a0 + a1) * 0.5f;
    parts.Quad({a0, b0, b1, a1}, {out.x, 0, out.z});
    const bool gap = spokes > 0 && (i * 2 * spokes / segments) % 2 == 1;
    const Color shade = gap ? Color(gapShade, gapShade, gapShade) : Color::White();
    for (float y : {-r, r}) parts.Triangle({Vector3{0, y, 0}, rim(i, y), rim(i + 1, y)}, {0, y, 0}, shade);
  }
  return parts.Make(name);
}

// The cabin's outline in the side view, as points in the body's frame on one side.
struct CabinSide {
  Vector3 rearBottom, rearTop, frontTop, frontBottom;
};

CabinSide CabinAt(float x) {
  auto at = [x](const float(&zy)[2]) { return Vector3{x, zy[1], zy[0]}; };
  return {at(kLooks.cabinRearBottom), at(kLooks.cabinRearTop), at(kLooks.cabinFrontTop), at(kLooks.cabinFrontBottom)};
}

// The cabin: its two sides, roof, windscreen slope and rear slope (it stands on the hull).
std::shared_ptr<Mesh> CabinMesh() {
  const CabinSide l = CabinAt(-kLooks.cabinHalfWidth), r = CabinAt(kLooks.cabinHalfWidth);
  MeshParts parts;
  parts.Quad({l.rearBottom, l.rearTop, l.frontTop, l.frontBottom}, Vector3::Left());
  parts.Quad({r.rearBottom, r.rearTop, r.frontTop, r.frontBottom}, Vector3::Right());
  parts.Quad({l.rearTop, l.frontTop, r.frontTop, r.rearTop}, Vector3::Up());
  parts.Quad({l.frontBottom, l.frontTop, r.frontTop, r.frontBottom}, Vector3::Forward() + Vector3::Up());
  parts.Quad({l.rearBottom, l.rearTop, r.rearTop, r.rearBottom}, Vector3::Back() + Vector3::Up());
  return parts.Make("CarCabin");
}

// A pane on a four-cornered face (bottom edge a0-a1, top edge b0-b1), over the part of the face
// from u0 to u1 along the edges and from v0 to v1 up, lifted off it toward `outward`.
void Pane(MeshParts& parts, Vector3 a0, Vector3 a1, Vector3 b0, Vector3 b1, float u0, float u1, float v0, float v1,
          Vector3 outward) {
  const Vector3 lift = outward.Normalized() * kLooks.glassLift;
  auto at = [&](float u, float v) {
    return Vector3::LerpUnclamped(Vector3::LerpUnclamped(a0, a1, u), Vector3::LerpUnclamped(b0, b1, u), v) + lift;
  };
  parts.Quad({at(u0, v0), at(u0, v1), at(u1, v1), at(u1, v0)}, outward);
}

// The side windows of one side (before and behind the middle pillar), the windscreen and the
// rear window.
std::shared_ptr<Mesh> SideWindowsMesh(float side) {
  const CabinSide c = CabinAt(side * kLooks.cabinHalfWidth);
  const float e = kLooks.glassEdge, mid = 0.5f, p = kLooks.pillarHalf;
  MeshParts parts;
  const Vector3 out{side, 0, 0};
  Pane(parts, c.rearBottom, c.frontBottom, c.rearTop, c.frontTop, e, mid - p, e, 1 - e, out);
  Pane(parts, c.rearBottom, c.frontBottom, c.rearTop, c.frontTop, mid + p, 1 - e, e, 1 - e, out);
  return parts.Make(side < 0 ? "CarSideWindowsL" : "CarSideWindowsR");
}

std::shared_ptr<Mesh> EndWindowMesh(bool front) {
  const CabinSide l = CabinAt(-kLooks.cabinHalfWidth), r = CabinAt(kLooks.cabinHalfWidth);
  const float e = kLooks.glassEdge;
  MeshParts parts;
  if (front)
    Pane(parts, l.frontBottom, r.frontBottom, l.frontTop, r.frontTop, e, 1 - e, e, 1 - e,
         Vector3::Forward() + Vector3::Up());
  else
    Pane(parts, l.rearBottom, r.rearBottom, l.rearTop, r.rearTop, e, 1 - e, e, 1 - e, Vector3::Back() + Vector3::Up());
  return parts.Make(front ? "CarWindscreen" : "CarRearWindow");
}

// The car's meshes, made once and shared by every car.
struct CarMeshes {
  std::shared_ptr<Mesh> cabin = CabinMesh();
  std::shared_ptr<Mesh> windscreen = EndWindowMesh(true);
  std::shared_ptr<Mesh> rearWindow = EndWindowMesh(false);
  std::shared_ptr<Mesh> sideWindows[2] = {SideWindowsMesh(-1), SideWindowsMesh(1)};
  std::shared_ptr<Mesh> tyre = CylinderMesh("CarTyre", kLooks.wheelSegments, 0, 1);
  std::shared_ptr<Mesh> rim = CylinderMesh("CarRim", kLooks.wheelSegments, kLooks.spokes, kLooks.spokeShade);
};

const CarMeshes& Meshes() {
  static const CarMeshes meshes;
  return meshes;
}

GameObject* Child(const char* name, Transform* parent, Vector3 local = {}) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform()->SetLocalPosition(local);
  return go;
}

MeshRenderer* Look(const char* name, Transform* parent, PrimitiveType type, Vector3 centre, Vector3 size,
                   const std::shared_ptr<Material>& m) {
  GameObject* look = CreatePrimitive(type, parent);
  look->SetName(name);
  look->transform()->SetLocalPosition(centre);
  look->transform()->SetLocalScale(size);
  auto* renderer = look->GetComponent<MeshRenderer>();
  renderer->SetSharedMaterial(m);
  return renderer;
}

MeshRenderer* MeshLook(const char* name, Transform* parent, std::shared_ptr<Mesh> mesh, Vector3 centre, Vector3 size,
                       const std::shared_ptr<Material>& m, Quaternion rotation = Quaternion::Identity()) {
  GameObject* look = Child(name, parent, centre);
  look->transform()->SetLocalRotation(rotation);
  look->transform()->SetLocalScale(size);
  look->AddComponent<MeshFilter>()->SetSharedMesh(std::move(mesh));
  auto* renderer = look->AddComponent<MeshRenderer>();
  renderer->SetSharedMaterial(m);
  return renderer;
}

struct LookMaterials {
  std::shared_ptr<Material> glass = Paint("CarGlass", kLooks.glass);
  std::shared_ptr<Material> trim = Paint("CarTrim", kLooks.trim);
  std::shared_ptr<Material> tyre = Paint("CarTyre", kLooks.tyre);
  std::shared_ptr<Material> rim = Paint("CarRim", kLooks.rim);
  std::shared_ptr<Material> headlight = Glow("CarHeadlight", kLooks.headlight, kLooks.headlightGlow);
  std::shared_ptr<Material> taillight = Glow("CarTailLight", kLooks.taillight, kLooks.taillightGlow);
};

// A wheel's look: a pivot at the wheel's centre holding the tyre and the rim, cylinders turned to
// lie along the axle, so the pivot turns with the wheel's roll about its right axis.
Transform* WheelLook(const char* name, Transform* parent, Vector3 at, const LookMaterials& m) {
  GameObject* pivot = Child(name, parent, at);
  const Quaternion onItsSide = Quaternion::Euler(0, 0, 90);
  const float d = kCar.wheelRadius * 2, w = kLooks.tyreWidth;
  MeshLook("Tyre", pivot->transform(), Meshes().tyre, {}, {d, w, d}, m.tyre, onItsSide);
  // A little wider than the tyre, so its spoked faces show on both sides.
  MeshLook("Rim", pivot->transform(), Meshes().rim, {}, {kLooks.rimDiameter, w + 0.01f, kLooks.rimDiameter}, m.rim,
           onItsSide);
  return pivot->transform();
}

// The body's looks under "BodyLook": the hull and sills, the cabin with its windows, the lamps,
// bumpers and grille. Gives the painted parts.
std::vector<Ref<Renderer>> BodyLook(Transform* parent, const std::shared_ptr<Material>& paint, const LookMaterials& m) {
  Transform* look = Child("BodyLook", parent)->transform();
  std::vector<Ref<Renderer>> painted;
  painted.emplace_back(Look("Hull", look, PrimitiveType::Cube, kLooks.hullCentre, kLooks.hullSize, paint));
  painted.emplace_back(Look("Sills", look, PrimitiveType::Cube, kLooks.sillCentre, kLooks.sillSize, paint));
  const Vector3 one{1, 1, 1};
  painted.emplace_back(MeshLook("Cabin", look, Meshes().cabin, {}, one, paint));
  MeshLook("Windscreen", look, Meshes().windscreen, {}, one, m.glass);
  MeshLook("RearWindow", look, Meshes().rearWindow, {}, one, m.glass);
  MeshLook("SideWindowsL", look, Meshes().sideWindows[0], {}, one, m.glass);
  MeshLook("SideWindowsR", look, Meshes().sideWindows[1], {}, one, m.glass);
  const float front = kLooks.hullSize.z * 0.5f, lampOut = kLooks.lampSize.z * 0.5f;
  for (const auto& [name, side] : {std::pair{"HeadlightL", -1.0f}, std::pair{"HeadlightR", 1.0f}})
    Look(name, look, PrimitiveType::Cube, {side * kLooks.lampSide, kLooks.lampHeight, front + lampOut}, kLooks.lampSize,
         m.headlight);
  for (const auto& [name, side] : {std::pair{"TailLightL", -1.0f}, std::pair{"TailLightR", 1.0f}})
    Look(name, look, PrimitiveType::Cube, {side * kLooks.lampSide, kLooks.lampHeight, -front - lampOut},
         kLooks.lampSize, m.taillight);
  Look("Grille", look, PrimitiveType::Cube, {0, kLooks.grilleHeight, front + kLooks.grilleSize.z * 0.5f},
       kLooks.grilleSize, m.trim);
  const float bumperAt = front + kLooks.bumperSize.z * 0.5f - 0.04f;
  Look("FrontBumper", look, PrimitiveType::Cube, {0, kLooks.bumperHeight, bumperAt}, kLooks.bumperSize, m.trim);
  Look("RearBumper", look, PrimitiveType::Cube, {0, kLooks.bumperHeight, -bumperAt}, kLooks.bumperSize, m.trim);
  return painted;
}

std::shared_ptr<AudioClip> Sound(const char* name) { return AudioClip::Load(std::string("audio/") + name); }

void SetLayerDeep(GameObject* go, int layer) {
  for (Transform* t : go->GetComponentsInChildren<Transform>(true)) t->gameObject()->SetLayer(layer);
}

GameObject* BuildSparks() {
  GameObject* go = GameObject::Create(kCarSparksTemplate);
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->SetLoop(false);
  ps->SetPlayOnAwake(false);
  ps->SetDuration(0.2f);
  ps->SetStartLifetime(0.3f);
  ps->SetStartSpeed(4);
  ps->SetStartSize(0.06f);
  ps->SetStartColor(Color(1, 0.8f, 0.35f, 1));
  ps->SetRateOverTime(0);
  ps->SetBursts({{0, 16}});
  go->AddComponent<ScratchSparks>();
  return go;
}

GameObject* BuildController() {
  GameObject* go = GameObject::Create(kCarControllerTemplate);
  auto* car = go->AddComponent<CarController>();
  car->CameraModeType = Game::Character::Modes::Type::ThirdPersonVehicle;
  car->ConfigName = "Default";
  auto source = [&](const char* name, float volume) {
    auto* s = Child(name, go->transform())->AddComponent<AudioSource>();
    s->SetLoop(true);
    s->SetVolume(volume);
    s->SetSpatialBlend(1);
    s->SetMinDistance(4);
    s->SetMaxDistance(120);
    s->SetOutputAudioMixerGroup(AudioMixerGroup::Find("Effects"));
    return s;
  };
  car->EngineAudioSource = source("EngineAudio", 0.7f);
  car->BrakeAudioSource = source("BrakeAudio", 0.5f);
  car->ScratchParticles = Templates::Prototype(kCarSparksTemplate);
  car->minFrictionMaterial = std::make_shared<PhysicMaterial>("CarMinFriction", kCar.minFriction, kCar.minFriction);
  car->standartFrictionMaterial =
      std::make_shared<PhysicMaterial>("CarStandardFriction", kCar.standardFriction, kCar.standardFriction);
  return go;
}

GameObject* BuildInterior() {
  GameObject* go = GameObject::Create(kCarInteriorTemplate);
  auto* interior = go->AddComponent<CarSpecific>();
  interior->Name = "DemoCar";
  interior->GetOutAnimationTime = kCar.getOutAnimationTime;
  interior->PitchOffset = kCar.pitchOffset;
  // Painted with the body when lent; closed, a door lies on the hull's side.
  auto door = Paint("CarDoor", kCar.paints[0]);
  for (const auto& [name, side] : {std::pair{"LeftDoor", -1.0f}, std::pair{"RightDoor", 1.0f}}) {
    // Hinged at the front edge, so the door swings out from there.
    const Vector3 hinge = kLooks.doorHinge;
    GameObject* panel = Child(name, go->transform(), {side * hinge.x, hinge.y, hinge.z});
    interior->BodyRenderers.emplace_back(Look("DoorPanel", panel->transform(), PrimitiveType::Cube,
                                              {0, 0, -kLooks.doorSize.z * 0.5f}, kLooks.doorSize, door));
  }
  // The brake lights, over the body's tail lights and brighter.
  auto brake = Glow("CarBrakeLight", kLooks.brakeLight, kLooks.brakeLightGlow);
  const float rear = -kLooks.hullSize.z * 0.5f - kLooks.lampSize.z * 1.5f;
  for (const auto& [name, side] : {std::pair{"BrakeLightL", -1.0f}, std::pair{"BrakeLightR", 1.0f}}) {
    GameObject* light = Child(name, go->transform(), {side * kLooks.lampSide, kLooks.lampHeight, rear});
    Look("Lamp", light->transform(), PrimitiveType::Cube, {}, kLooks.lampSize + Vector3{0.02f, 0.02f, 0}, brake);
    light->SetActive(false);
    interior->Taillights.emplace_back(light);
  }
  interior->Skeleton = Child("DriverSkeleton", go->transform(), kCar.driverSeat)->transform();
  interior->DriverStatusPosition = kCar.driverSeat;
  for (const char* clip : kCar.engineByGear) interior->EngineSounds.push_back(Sound(clip));
  interior->GearShiftSound = Sound("car_gear_shift");
  interior->BrakeSound = Sound("car_brake");
  auto* animator = go->AddComponent<Animator>();
  if (auto controller = AnimationLibrary::GetController("car_interior"))
    animator->SetRuntimeAnimatorController(controller);
  interior->CarAnimator = animator;
  return go;
}

}  // namespace

GameObject* BuildCarWithBody(const std::function<DrivableVehicle*(GameObject*)>& addBody) {
  GameObject* go = GameObject::Create(kCarTemplate);
  auto* rb = go->AddComponent<Rigidbody>();
  rb->SetMass(kCar.mass);
  rb->SetDrag(kCar.drag);
  rb->SetAngularDrag(kCar.angularDrag);

  GameObject* body = Child("Body", go->transform(), kCar.bodyCentre);
  auto* hull = body->AddComponent<BoxCollider>();
  hull->SetSize(kCar.bodySize);
  auto* status = body->AddComponent<VehicleStatus>();
  status->Health.Setup(kCar.health, kCar.health);
  status->HitEffect = Game::Character::HitEffectType::Sparks;
  status->MainCollider = hull;

  const LookMaterials materials;
  const std::vector<Ref<Renderer>> painted = BodyLook(go->transform(), Paint("Body Paint", kCar.paints[0]), materials);

  GameObject* substrate = Child("Substrate", go->transform(), kCar.substrateCentre);
  substrate->AddComponent<BoxCollider>()->SetSize(kCar.substrateSize);

  GameObject* simple = Child("SimpleModel", go->transform());
  GameObject* wheels = Child("Wheels", go->transform());
  auto* steering = go->AddComponent<SteeringWheels>();
  const struct {
    const char* name;
    float x, z;
    bool steered;
  } spots[4] = {
      {"WheelFL", -1, 1, true}, {"WheelFR", 1, 1, true}, {"WheelRL", -1, -1, false}, {"WheelRR", 1, -1, false}};
  for (const auto& s : spots) {
    const Vector3 at{s.x * kCar.track, kCar.wheelHeight, s.z * kCar.wheelBase};
    GameObject* w = Child(s.name, wheels->transform(), at);
    auto* wc = w->AddComponent<WheelCollider>();
    wc->SetRadius(kCar.wheelRadius);
    wc->SetSuspensionDistance(kCar.suspension);
    wc->SetSpring(kCar.spring);
    wc->SetDamper(kCar.damper);
    // Posed each frame where the wheel is, steered and turned by its roll.
    auto* follower = w->AddComponent<SimpleWheelController>();
    follower->Wheel = wc;
    follower->WheelModel = WheelLook("WheelLook", w->transform(), {}, materials);
    if (s.steered) steering->Wheels.emplace_back(wc);
    // The parked car's wheels, standing where the wheels rest.
    WheelLook(s.name, simple->transform(), {at.x, kCar.wheelRadius, at.z}, materials);
  }
  wheels->SetActive(false);

  GameObject* com = Child("CenterOfMass", go->transform(), kCar.centreOfMass);
  GameObject* seat = Child("DriverSeat", go->transform(), kCar.driverSeat);
  GameObject* left = Child("LeftDoorPoint", go->transform(), {-kCar.doorPointSide, 0.2f, 0.3f});
  GameObject* right = Child("RightDoorPoint", go->transform(), {kCar.doorPointSide, 0.2f, 0.3f});
  GameObject* jump = Child("JumpOutPoint", go->transform(), {0, 2.5f, 0});

  GameObject* water = Child("WaterSensor", go->transform(), {0, 0.3f, 0});
  auto* waterTrigger = water->AddComponent<SphereCollider>();
  waterTrigger->SetRadius(0.3f);
  waterTrigger->SetIsTrigger(true);
  auto* sensor = water->AddComponent<Game::Character::WaterSensor>();
  sensor->sensorCollider = waterTrigger;

  GameObject* interaction = Child("InteractionBox", go->transform(), {0, 1, 0});
  auto* box = interaction->AddComponent<BoxCollider>();
  box->SetSize(kCar.interactionBox);
  box->SetIsTrigger(true);
  interaction->AddComponent<VehicleSource>()->sourceCollider = box;

  auto* sound = go->AddComponent<VehicleSound>();
  sound->EngineSounds = {Sound("engine_loop")};
  sound->GearShiftSound = Sound("car_gear_shift");

  DrivableVehicle* car = addBody(go);
  car->carName = "Demo car";
  car->VehicleSubstrateColider = substrate;
  car->Wheels = wheels;
  car->VehicleControllerPrefab = Templates::Prototype(kCarControllerTemplate);
  if (GameObject* interior = Templates::Prototype(kCarInteriorTemplate))
    car->VehicleSpecificPrefab = interior->GetComponent<CarSpecific>();
  car->SoundsPrefab = sound;
  car->SimpleModel = simple;
  car->BodyRenderers = painted;
  for (int i = 0; i < 3; ++i) car->BodyMaterials.push_back(Paint("Body" + std::to_string(i), kCar.paints[i]));
  car->Tuning = true;
  car->MaxSpeed = kCar.maxSpeed;
  car->Acceleration = kCar.acceleration;
  car->SpeedForImpact = kCar.speedForImpact;
  car->DamagePerSpeed = kCar.damagePerSpeed;
  car->VehiclePoints.CenterOfMass = com->transform();
  car->VehiclePoints.DriverPosition = seat->transform();
  car->VehiclePoints.TrafficDriverPosition = seat->transform();
  car->VehiclePoints.EnterFromPositions = {left->transform(), right->transform()};
  car->VehiclePoints.JumpOutPosition = jump->transform();
  car->WaterSensor = sensor;
  car->ExitLeftMinDistance = kCar.exitDistance;
  car->ExitRightMinDistance = kCar.exitDistance;

  SetLayerDeep(go, Layer::BigDynamic);
  interaction->SetLayer(Layer::Interactive);
  water->SetLayer(Layer::Default);
  return go;
}

namespace {
GameObject* BuildCar() {
  return BuildCarWithBody([](GameObject* go) { return go->AddComponent<DrivableCar>(); });
}
}  // namespace

void ScratchSparks::Init() {
  if (auto* ps = GetComponent<ParticleSystem>()) ps->Play();
}

void RegisterCarTemplates(World& world) {
  world.RegisterTemplate(kCarSparksTemplate, BuildSparks);
  world.RegisterTemplate(kCarControllerTemplate, BuildController);
  world.RegisterTemplate(kCarInteriorTemplate, BuildInterior);
  world.RegisterTemplate(kCarTemplate, BuildCar);
}

}  // namespace Content
