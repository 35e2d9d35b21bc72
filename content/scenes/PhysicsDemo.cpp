#include "content/scenes/PhysicsDemo.h"

#include "content/scenes/DamageDemo.h"
#include "content/scenes/HumanDemo.h"

#include <string>

#include "content/templates/Car.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/vehicles/DrivableVehicle.h"

namespace Content {

using namespace Engine;

namespace {

GameObject* Prop(const std::string& name, Transform* parent, Vector3 local, bool ball) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform()->SetLocalPosition(local);
  if (ball)
    go->AddComponent<SphereCollider>()->SetRadius(0.4f);
  else
    go->AddComponent<BoxCollider>()->SetSize({0.8f, 0.8f, 0.8f});
  go->AddComponent<Rigidbody>()->SetMass(ball ? 5 : 20);
  return go;
}

// The yard's lap car is the city's car, lent from the pool and driven round by the lap driver.
GameObject* BuildCar(Transform* parent, Vector3 local) {
  auto& pool = Game::GlobalComponent::PoolManager::Instance();
  GameObject* car =
      pool.GetFromPool(Templates::Prototype(kCarTemplate), parent->TransformPoint(local), parent->Rotation());
  if (!car) return nullptr;
  car->SetName("DemoCar");
  car->transform()->SetParent(parent);
  auto* driver = car->AddComponent<DemoDriver>();
  // The city's car is heavier than the box car the lap was first tuned for.
  driver->motorTorque = 1500;
  driver->brakeTorque = 12000;
  return car;
}

}  // namespace

void DemoDriver::Start() {
  // It drives on its wheels, not on the parked body's substrate.
  if (auto* body = GetComponent<Game::Vehicle::DrivableVehicle>()) body->ChangeSubstrate(false);
  for (auto* w : GetComponentsInChildren<WheelCollider>()) wheels_.push_back(w);
  home_ = transform()->Position();
}

void DemoDriver::FixedUpdate() {
  static const Vector3 kCorners[4] = {{1, 0, 1}, {1, 0, -1}, {-1, 0, -1}, {-1, 0, 1}};
  Vector3 target = home_ + kCorners[corner_] * halfSide;
  Vector3 to = target - transform()->Position();
  to.y = 0;
  auto* body = GetComponent<Rigidbody>();
  float speed = Vector3::Dot(body->Velocity(), transform()->Forward());
  if (to.Magnitude() < 4) {
    corner_ = (corner_ + 1) % 4;
    if (corner_ == 0) {
      stopUntil_ = Time::GameTime() + stopSeconds;
      Log::Debug("Demo car: braking from {0:.1f} km/h at the end of a lap", speed * 3.6f);
    }
  }
  float motor = 0, brake = 0;
  if (Time::GameTime() < stopUntil_)
    brake = brakeTorque;
  else if (speed < cruise)
    motor = motorTorque;
  // Positive steer turns right, toward a corner that lies to the right of the nose.
  float steer = Mathf::Clamp(Vector3::SignedAngle(transform()->Forward(), to, Vector3::Up()), -maxSteer, maxSteer);
  for (std::size_t i = 0; i < wheels_.size(); ++i) {
    WheelCollider* w = wheels_[i];
    w->SetMotorTorque(motor);
    w->SetBrakeTorque(brake);
    if (i < 2) w->SetSteerAngle(steer);  // the front pair
  }
}

void BuildPhysicsDemo(Vector3 origin) {
  GameObject* yard = GameObject::Create("PhysicsYard");
  yard->transform()->SetPosition(origin);
  GameObject* ground = GameObject::Create("YardGround", yard->transform());
  ground->transform()->SetLocalPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->SetSize({80, 1, 80});
  // Off the car's laps: a low wall along one side and a ramp for the props to roll down.
  GameObject* wall = GameObject::Create("YardWall", yard->transform());
  wall->transform()->SetLocalPosition({-30, 0.5f, 0});
  wall->AddComponent<BoxCollider>()->SetSize({1, 1, 40});
  GameObject* ramp = GameObject::Create("YardRamp", yard->transform());
  ramp->transform()->SetLocalPosition({-24, 1, 26});
  ramp->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 20));
  ramp->AddComponent<BoxCollider>()->SetSize({8, 0.4f, 4});
  for (int i = 0; i < 8; ++i) {
    float x = -25 + static_cast<float>(i % 4) * 1.2f;
    Prop((i % 2 ? "YardBall" : "YardCrate") + std::to_string(i), yard->transform(),
         {x, 4 + static_cast<float>(i / 4) * 1.5f, 26}, i % 2 == 1);
  }
  GameObject* car = BuildCar(yard->transform(), {0, 0.05f, 0});
  BuildYardDamageMeter(yard->transform());
  if (car) BuildYardHumanoid(yard->transform(), car);
}

}  // namespace Content
