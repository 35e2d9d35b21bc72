#pragma once
// A small hand-built yard for navigation tests: a 40 m floor, a wall across the middle, a box to stand
// on, a closed room and a "Water" pond, baked into a cache folder of its own.
#include <functional>

#include "engine/core/World.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshModifier.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace NavTest {

using namespace Engine;

inline GameObject* Block(const std::string& name, Vector3 centre, Vector3 size, Transform* parent = nullptr) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform()->SetPosition(centre);
  go->AddComponent<BoxCollider>()->SetSize(size);
  return go;
}

// Floor top at y = 0 from -20 to 20. The wall runs along x = 0 for z in [-10, 10]. The box top is at
// y = 1 around (12, 12). The room is closed around (-12, 12). The pond covers x in [-8, -4], z in [-20, -12].
inline void BuildYard(Scene&) {
  Block("Floor", {0, -0.5f, 0}, {40, 1, 40});
  Block("Wall", {0, 1.5f, 0}, {1, 3, 20});
  Block("Box", {12, 0.5f, 12}, {3, 1, 3});
  Block("RoomN", {-12, 1.5f, 15}, {6, 3, 0.6f});
  Block("RoomS", {-12, 1.5f, 9}, {6, 3, 0.6f});
  Block("RoomE", {-9, 1.5f, 12}, {0.6f, 3, 6});
  Block("RoomW", {-15, 1.5f, 12}, {0.6f, 3, 6});
  // A pond from the south edge to z = -12: the dry way round it passes its north end.
  GameObject* water = Block("Pond", {-6, 0.5f, -16}, {4, 1, 8});
  water->GetComponent<BoxCollider>()->SetIsTrigger(true);
  auto* m = water->AddComponent<NavMeshModifier>();
  m->area = "Water";
  m->includeTriggers = true;
}

struct Yard {
  Testing::TestWorld tw;
  TestSupport::TempDir cache;
  std::function<void(Scene&)> extra;
  explicit Yard(std::function<void(Scene&)> more = {}) : extra(std::move(more)) {
    NavigationSystem::SetCacheFolder(cache.Path());
    tw.world().RegisterScene("Yard", 0, [this](Scene& s) {
      BuildYard(s);
      if (extra) extra(s);
    });
    Nav();  // made before the load, so it bakes when the scene loads
    SceneManager::LoadScene("Yard");
    tw.Frames(1);
  }
  ~Yard() { NavigationSystem::SetCacheFolder({}); }
  // The log so far, for failure messages.
  std::string LogText() {
    std::string out;
    for (const auto& e : tw.log().Entries()) out += e.text + "\n";
    return out;
  }
  NavigationSystem& Nav() { return tw.world().GetSystem<NavigationSystem>(); }
  void Reload() {
    SceneManager::LoadScene("Yard");
    tw.Frames(1);
  }
};

}  // namespace NavTest
