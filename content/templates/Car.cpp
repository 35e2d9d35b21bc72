#include "content/templates/Car.h"

#include <string>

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

std::shared_ptr<Material> Paint(const std::string& name, Color c) {
  auto m = Material::Create("Standard");
  m->SetName(name);
  m->SetColor(c);
  return m;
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
  auto glass = Paint("CarGlass", Color(0.2f, 0.25f, 0.3f));
  auto red = Paint("CarTailLight", Color(1, 0.05f, 0.05f));
  Look("Cabin", go->transform(), PrimitiveType::Cube, {0, 1.25f, -0.2f}, {1.6f, 0.5f, 2}, glass);
  for (const auto& [name, side] : {std::pair{"LeftDoor", -1.0f}, std::pair{"RightDoor", 1.0f}}) {
    // Hinged at the front edge, so the door swings out from there.
    GameObject* door = Child(name, go->transform(), {side * 0.92f, 0.7f, 0.9f});
    Look("DoorPanel", door->transform(), PrimitiveType::Cube, {0, 0, -0.6f}, {0.06f, 0.6f, 1.2f}, glass);
  }
  for (const auto& [name, side] : {std::pair{"TailLightL", -1.0f}, std::pair{"TailLightR", 1.0f}}) {
    GameObject* light = Child(name, go->transform(), {side * 0.65f, 0.8f, -2.02f});
    Look("Lamp", light->transform(), PrimitiveType::Cube, {}, {0.35f, 0.15f, 0.05f}, red);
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

  auto shell = Paint("Body Paint", kCar.paints[0]);
  MeshRenderer* shellRenderer =
      Look("Shell", go->transform(), PrimitiveType::Cube, kCar.bodyCentre, kCar.bodySize, shell);

  GameObject* substrate = Child("Substrate", go->transform(), kCar.substrateCentre);
  substrate->AddComponent<BoxCollider>()->SetSize(kCar.substrateSize);

  auto tyre = Paint("CarTyre", Color(0.08f, 0.08f, 0.08f));
  GameObject* simple = Child("SimpleModel", go->transform());
  GameObject* wheels = Child("Wheels", go->transform());
  auto* steering = go->AddComponent<SteeringWheels>();
  const struct {
    const char* name;
    float x, z;
    bool steered;
  } spots[4] = {
      {"WheelFL", -1, 1, true}, {"WheelFR", 1, 1, true}, {"WheelRL", -1, -1, false}, {"WheelRR", 1, -1, false}};
  const float d = kCar.wheelRadius * 2;
  for (const auto& s : spots) {
    const Vector3 at{s.x * kCar.track, kCar.wheelHeight, s.z * kCar.wheelBase};
    GameObject* w = Child(s.name, wheels->transform(), at);
    auto* wc = w->AddComponent<WheelCollider>();
    wc->SetRadius(kCar.wheelRadius);
    wc->SetSuspensionDistance(kCar.suspension);
    wc->SetSpring(kCar.spring);
    wc->SetDamper(kCar.damper);
    Look("Tyre", w->transform(), PrimitiveType::Cube, {}, {0.25f, d, d}, tyre);
    w->AddComponent<SimpleWheelController>();
    if (s.steered) steering->Wheels.emplace_back(wc);
    // The parked car's wheels: plain blocks where the wheels rest.
    Look(s.name, simple->transform(), PrimitiveType::Cube, {at.x, kCar.wheelRadius, at.z}, {0.25f, d, d}, tyre);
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
  car->BodyRenderers = {shellRenderer};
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
