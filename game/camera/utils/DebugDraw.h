#pragma once
// Debug spheres shown for a number of frames, from a pool of 20 reused between calls.
#include <array>

#include "engine/core/World.h"

namespace Game::Character::Utils {

class DebugDraw : public Engine::Component {
 public:
  struct DbgObject {
    Engine::Ref<Engine::GameObject> obj;
    int timer = 0;  // frames left
  };
  static constexpr int kSlots = 20;

  static inline bool Enabled = true;

  // The one under the camera root, made as "DebugDraw" on first use.
  static DebugDraw& Instance();
  // Shows a sphere for `time` frames: in a hidden sphere's slot, else a new sphere in the last empty
  // slot, else in place of the sphere with the fewest frames left.
  static void Sphere(Engine::Vector3 position, float scale, Engine::Color color, int time);

  Engine::GameObject* debugRoot() const { return debugRoot_.Get(); }
  const std::array<DbgObject, kSlots>& dbgObjects() const { return dbgObjects_; }

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void Show(Engine::Vector3 position, float scale, Engine::Color color, int time);
  Engine::GameObject* Root();

  static inline Engine::Ref<DebugDraw> instance;
  Engine::Ref<Engine::GameObject> debugRoot_;
  std::array<DbgObject, kSlots> dbgObjects_{};
};

}  // namespace Game::Character::Utils
