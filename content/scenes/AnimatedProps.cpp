/*
 * Builds a beacon object with a cube lamp as its child and loops one library clip on the parent.
 * The clip is fetched first, so a missing one leaves no half-built beacon in the scene.
 */
#include "content/scenes/AnimatedProps.h"

#include "engine/animation/AnimationLibrary.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace Content {

using namespace Engine;

void BuildAnimatedProps(Vector3 at) {
  auto clip = AnimationLibrary::GetClip("beacon");
  if (!clip) return;  // the library has logged why
  GameObject* beacon = GameObject::Create("Beacon");
  beacon->transform()->SetPosition(at);
  GameObject* lamp = CreatePrimitive(PrimitiveType::Cube, beacon->transform());
  lamp->SetName("Lamp");
  // Only the child is scaled, so the beacon's own transform keeps its unit scale.
  lamp->transform()->SetLocalScale({0.6f, 0.2f, 0.2f});
  auto* player = beacon->AddComponent<ClipPlayer>();
  player->AddClip(clip, "bob");
  player->wrapMode = WrapMode::Loop;
}

}  // namespace Content
