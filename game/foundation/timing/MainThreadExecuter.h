#pragma once
// The queue through which work handed in from other threads runs on the main thread.
#include <deque>
#include <functional>
#include <mutex>

#include "engine/core/Forward.h"

namespace Game::GlobalComponent {

class MainThreadExecuter : public Engine::Component {
 public:
  using Runnable = std::function<void()>;

  // The executor of the run, or null until one has woken. Main thread: another thread takes the
  // executor before it starts (the executor lives for the whole run) and calls Run on it.
  static MainThreadExecuter* Instance();

  // Most callbacks run in one frame.
  int RunsPerFrame = 5;

  // Queues a callback for the main thread. Safe from any thread.
  void Run(Runnable runnable);

  // The first executor to wake stays for the whole run; later copies destroy their own object.
  void Awake() override;
  // Runs up to RunsPerFrame callbacks, in queue order, outside the lock. One that throws ends the
  // batch; those behind it wait for later frames.
  void Update() override;
  void OnDestroy() override;

 private:
  std::mutex lock_;
  std::deque<Runnable> runnables;
};

}  // namespace Game::GlobalComponent
