/*
 * Keeps up to 20 debug spheres under one root object and hides each when its frame count runs out.
 * Sphere finds or creates the shared instance and hands over to Show, which picks a slot and sets
 * its timer; Update counts the timers down and frees slots by hiding their spheres.
 */
#include "game/camera/utils/DebugDraw.h"

#include "engine/render/Renderer.h"
#include "game/camera/CameraInstance.h"
#include "game/foundation/utils/KitMaterials.h"

namespace Game::Character::Utils {

using namespace Engine;

DebugDraw& DebugDraw::Instance() {
  if (DebugDraw* d = instance.Get()) return *d;
  DebugDraw* d = CameraInstance::CreateInstance<DebugDraw>("DebugDraw");
  instance = d;
  return *d;
}

void DebugDraw::Sphere(Vector3 position, float scale, Color color, int time) {
  Instance().Show(position, scale, color, time);
}

void DebugDraw::Awake() {
  // The first instance to wake keeps the role; OnDestroy clears it only for that one.
  if (!instance) instance = this;
  Root();
}

void DebugDraw::OnDestroy() {
  if (instance.Raw() == this) instance.Reset();
}

GameObject* DebugDraw::Root() {
  if (!debugRoot_) debugRoot_ = GameObject::Create("DebugRoot", transform());
  return debugRoot_.Get();
}

void DebugDraw::Show(Vector3 position, float scale, Color color, int time) {
  int slot = -1;
  for (int i = 0; i < kSlots && slot < 0; ++i)
    if (GameObject* o = dbgObjects_[i].obj.Get(); o && !o->ActiveSelf()) slot = i;
  if (slot < 0) {
    // There is no break, so the highest empty slot wins.
    for (int i = 0; i < kSlots; ++i)
      if (!dbgObjects_[i].obj) slot = i;
    if (slot >= 0) {
      GameObject* sphere = CreatePrimitive(PrimitiveType::Sphere, Root()->transform());
      sphere->SetName("DebugSphere");
      sphere->GetComponent<MeshRenderer>()->SetSharedMaterial(MakeVertexLitMaterial(color));
      dbgObjects_[slot].obj = sphere;
    }
  }
  if (slot < 0) {
    slot = 0;
    // On equal timers the lowest slot is replaced.
    for (int i = 1; i < kSlots; ++i)
      if (dbgObjects_[i].timer < dbgObjects_[slot].timer) slot = i;
  }
  GameObject* sphere = dbgObjects_[slot].obj.Get();
  sphere->SetActive(true);
  sphere->transform()->SetPosition(position);
  // New spheres take the asked size too: a first sphere drawn at unit size would mislead.
  sphere->transform()->SetLocalScale({scale, scale, scale});
  if (auto* r = sphere->GetComponent<MeshRenderer>()) r->sharedMaterial()->SetColor(color);
  dbgObjects_[slot].timer = time;
}

void DebugDraw::Update() {
  // Switching off hides the root only, so the timers below keep running.
  Root()->SetActive(Enabled);
  for (auto& d : dbgObjects_) {
    GameObject* o = d.obj.Get();
    if (!o || !o->ActiveSelf()) continue;
    // A timer of 2 goes to 1, then 0, and the third update hides the sphere.
    if (--d.timer < 0) o->SetActive(false);
  }
}

}  // namespace Game::Character::Utils
