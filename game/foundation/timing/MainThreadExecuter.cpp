/*
 * Passes callbacks to the frame step through one mutex-guarded deque: Run appends at the back,
 * Update takes from the front.
 */
#include "game/foundation/timing/MainThreadExecuter.h"

#include <utility>

#include "engine/core/Singleton.h"

namespace Game::GlobalComponent {

namespace {
using Registry = Engine::SceneSingleton<MainThreadExecuter, Engine::SingletonKind::Persistent>;
}

MainThreadExecuter* MainThreadExecuter::Instance() { return Registry::Find(); }

void MainThreadExecuter::Run(Runnable runnable) {
  std::lock_guard guard(lock_);
  runnables.push_back(std::move(runnable));
}

void MainThreadExecuter::Awake() { Registry::Register(this); }

void MainThreadExecuter::Update() {
  for (int i = 0; i < RunsPerFrame; ++i) {
    Runnable next;
    {
      // The lock covers only the removal, so a callback may call Run itself without deadlocking on
      // this non-recursive mutex.
      std::lock_guard guard(lock_);
      if (runnables.empty()) return;
      next = std::move(runnables.front());
      runnables.pop_front();
    }
    if (next) next();
  }
}

void MainThreadExecuter::OnDestroy() { Registry::Unregister(this); }

}  // namespace Game::GlobalComponent
