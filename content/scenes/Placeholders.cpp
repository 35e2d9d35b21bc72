/*
 * Small frame-driven behaviours that turn an object, let it wander, or move on to the next scene,
 * where the timer and the Return key end in the same guarded switch.
 */
#include "content/scenes/Placeholders.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace Content {

using namespace Engine;

void Spinner::Update() { transform()->Rotate(Vector3::Up(), degreesPerSecond * Time::DeltaTime(), Space::World); }

void TimedSceneSwitch::Start() { StartRoutine(WaitThenSwitch()); }

void TimedSceneSwitch::Update() {
  if (Input::GetKeyDown(KeyCode::Return)) Switch();
}

Routine TimedSceneSwitch::WaitThenSwitch() {
  co_await WaitForSeconds(seconds);
  Switch();
}

void TimedSceneSwitch::Switch() {
  // A key press does not stop the waiting routine, so the flag keeps its later call from loading
  // the scene twice.
  if (switching_) return;
  switching_ = true;
  Log::Info("Loading scene '{0}'", nextScene);
  SceneManager::LoadSceneAsync(nextScene);
}

void Wanderer::Start() {
  // Targets are measured from this fixed point, so the wandering does not drift away over time.
  home_ = transform()->Position();
  target_ = home_;
  InvokeRepeating("Repick", 0, repick, [this] {
    Vector2 p = Random::Shared().InsideUnitCircle() * radius;
    target_ = home_ + Vector3{p.x, 0, p.y};
  });
}

void Wanderer::Update() {
  // At 2 m/s with a new target every 2 s it covers about 4 m per pick, so it often turns before
  // arriving.
  transform()->SetPosition(Vector3::MoveTowards(transform()->Position(), target_, speed * Time::DeltaTime()));
}

}  // namespace Content
