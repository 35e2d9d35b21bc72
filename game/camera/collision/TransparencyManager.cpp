#include "game/camera/collision/TransparencyManager.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/core/math/Mathf.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/camera/CameraInstance.h"

namespace Game::Character {

using namespace Engine;

namespace {
constexpr float kArrived = 1e-4f;

Material* SharedMaterial(const GameObject& object) {
  const auto* renderer = object.GetComponent<MeshRenderer>();
  return renderer ? renderer->sharedMaterial().get() : nullptr;
}
}  // namespace

TransparencyManager& TransparencyManager::Instance() {
  // Asked for by the camera's collision for every occluder each step: the one found is kept while it
  // lives and stays active, rather than looked for under the camera root again.
  if (TransparencyManager* kept = instance.Get(); kept && kept->gameObject()->ActiveInHierarchy()) return *kept;
  TransparencyManager* found = CameraInstance::CreateInstance<TransparencyManager>("TransparencyManager");
  instance = found;
  return *found;
}

float TransparencyManager::GetAlpha(const GameObject& object) {
  const Material* m = SharedMaterial(object);
  return m ? m->color().a : 1.0f;
}

void TransparencyManager::SetAlpha(const GameObject& object, float alpha) {
  if (Material* m = SharedMaterial(object)) {
    Color c = m->color();
    c.a = alpha;
    m->SetColor(c);
  }
}

void TransparencyManager::UpdateObject(GameObject* object) {
  if (!object) return;
  for (auto& [tracked, entry] : objects)
    if (tracked.Get() == object) {
      entry.fadeIn = true;
      entry.fadeoutTimer = 0;
      return;
    }
  Ref<GameObject> ref;
  ref = object;
  objects.push_back({ref, TransObject{GetAlpha(*object), true, 0}});
}

void TransparencyManager::Update() {
  const float dt = Time::DeltaTime();
  for (auto it = objects.begin(); it != objects.end(); ++it) {
    GameObject* object = it->first.Get();
    TransObject& entry = it->second;
    if (!object) {
      objects.erase(it);
      return;
    }
    entry.fadeoutTimer += dt;
    if (entry.fadeoutTimer > fadeoutTimerMax) entry.fadeIn = false;
    const float a = GetAlpha(*object);
    float next;
    if (entry.fadeIn) {
      next = Mathf::SmoothDamp(a, TransparencyMax, fadeVelocity, TransparencyFadeIn, dt);
    } else {
      next = Mathf::SmoothDamp(a, entry.originalAlpha, fadeVelocity, TransparencyFadeOut, dt);
      // The smoothing creeps toward the alpha and can stall a rounding step short of it; once no
      // eye can tell the difference the object gets its own alpha back exactly and is let go.
      if (std::fabs(next - entry.originalAlpha) < kArrived) {
        SetAlpha(*object, entry.originalAlpha);
        objects.erase(it);
        return;
      }
    }
    SetAlpha(*object, next);
  }
}

void TransparencyManager::OnApplicationQuit() {
  for (auto& [tracked, entry] : objects)
    if (GameObject* object = tracked.Get()) SetAlpha(*object, entry.originalAlpha);
}

}  // namespace Game::Character
