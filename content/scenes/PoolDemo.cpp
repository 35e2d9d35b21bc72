/*
 * Borrows a crate from the pool at a fixed interval and sends it back by one of two routes: a
 * delayed return, or a job on the main-thread queue.
 */
#include "content/scenes/PoolDemo.h"

#include "content/templates/Props.h"
#include "engine/core/World.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/foundation/timing/MainThreadExecuter.h"

namespace Content {

using namespace Engine;
using Game::GlobalComponent::MainThreadExecuter;
using Game::GlobalComponent::PoolManager;

void PoolDemo::Start() {
  InvokeRepeating("Drop", dropEvery, dropEvery, [this] { Drop(); });
}

void PoolDemo::Drop() {
  Vector2 p = Random::Shared().InsideUnitCircle() * radius;
  PoolManager& pool = PoolManager::Instance();
  GameObject* crate = pool.GetFromPool(Templates::Prototype(kCrateTemplate), {p.x, 0, p.y}, Quaternion::Identity());
  // A failed loan leaves the count alone, so every fourth means crates really lent.
  if (!crate) return;
  // Every fourth crate goes back the way a worker thread would hand work in.
  if (++drops_ % 4 == 0) {
    if (MainThreadExecuter* queue = MainThreadExecuter::Instance()) {
      // Held as a Ref, since the job may run after this call has ended.
      Ref<GameObject> handed = crate;
      queue->Run([handed] { PoolManager::Instance().ReturnToPool(handed.Get()); });
      return;
    }
  }
  // A fourth crate also comes here when there is no queue. With a drop each second and 3 s of
  // keeping, about three crates are out at once.
  pool.ReturnToPoolWithDelay(crate, keepFor);
}

}  // namespace Content
