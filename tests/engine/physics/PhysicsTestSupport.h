#pragma once
// Builders for physics tests: a world stepping one fixed step per frame, and bodies made in a line.
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/TestWorld.h"

namespace Engine::Testing {

inline constexpr float kStep = 0.02f;

// A test world whose frames are exactly one fixed step long.
class PhysicsTestWorld : public TestWorld {
 public:
  PhysicsTestWorld() : TestWorld(WorldSettings{}) {}
  void Steps(int n) { Frames(n, kStep); }
  PhysicsWorld& physics() { return world().GetSystem<PhysicsWorld>(); }
};

inline GameObject* MakeBox(Vector3 position, Vector3 size, float mass = 0, std::string name = "Box") {
  GameObject* go = GameObject::Create(std::move(name));
  go->transform()->SetPosition(position);
  go->AddComponent<BoxCollider>()->SetSize(size);
  if (mass > 0) go->AddComponent<Rigidbody>()->SetMass(mass);
  return go;
}

inline GameObject* MakeSphere(Vector3 position, float radius, float mass = 0, std::string name = "Sphere") {
  GameObject* go = GameObject::Create(std::move(name));
  go->transform()->SetPosition(position);
  go->AddComponent<SphereCollider>()->SetRadius(radius);
  if (mass > 0) go->AddComponent<Rigidbody>()->SetMass(mass);
  return go;
}

// A large static slab whose top face is the plane y = top.
inline GameObject* MakeGround(float top = 0, std::string name = "Ground") {
  return MakeBox({0, top - 0.5f, 0}, {200, 1, 200}, 0, std::move(name));
}

// Records collision and trigger callbacks as "label:Hook:other".
class ContactRecorder : public Component {
 public:
  std::vector<std::string>* journal = nullptr;
  std::string label;
  std::vector<Collision> collisions;  // copies of what the callbacks saw, for inspection
  bool recordStay = true;

  void OnCollisionEnter(const Collision& c) override { Note("CollisionEnter", c.gameObject()->Name(), &c); }
  void OnCollisionStay(const Collision& c) override {
    if (recordStay) Note("CollisionStay", c.gameObject()->Name(), &c);
  }
  void OnCollisionExit(const Collision& c) override { Note("CollisionExit", c.gameObject()->Name(), &c); }
  void OnTriggerEnter(Collider& other) override { Note("TriggerEnter", other.Name(), nullptr); }
  void OnTriggerStay(Collider& other) override {
    if (recordStay) Note("TriggerStay", other.Name(), nullptr);
  }
  void OnTriggerExit(Collider& other) override { Note("TriggerExit", other.Name(), nullptr); }

 private:
  void Note(const char* hook, const std::string& other, const Collision* c) {
    if (journal) journal->push_back((label.empty() ? Name() : label) + ":" + hook + ":" + other);
    if (c) collisions.push_back(*c);
  }
};

}  // namespace Engine::Testing
