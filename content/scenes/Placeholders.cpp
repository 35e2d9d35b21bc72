#include "content/scenes/Placeholders.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "game/camera/input/InputManager.h"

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
  if (switching_) return;
  switching_ = true;
  Log::Info("Loading scene '{0}'", nextScene);
  SceneManager::LoadSceneAsync(nextScene);
}

void KeyMover::FixedUpdate() {
  Vector3 dir;
  if (Input::GetKey(KeyCode::W)) dir.z += 1;
  if (Input::GetKey(KeyCode::S)) dir.z -= 1;
  if (Input::GetKey(KeyCode::D)) dir.x += 1;
  if (Input::GetKey(KeyCode::A)) dir.x -= 1;
  using Game::Character::Input::InputManager;
  using Game::Character::Input::InputType;
  const Vector2 move = InputManager::Instance().GetInput<Vector2>(InputType::Move, Vector2::Zero());
  dir += Vector3{move.x, 0, move.y};
  // Keys give full speed, a stick held part way a part of it.
  if (dir.SqrMagnitude() > 0)
    transform()->Translate(Vector3::ClampMagnitude(dir, 1) * speed * Time::DeltaTime(), Space::World);
}

void Wanderer::Start() {
  home_ = transform()->Position();
  target_ = home_;
  InvokeRepeating("Repick", 0, repick, [this] {
    Vector2 p = Random::Shared().InsideUnitCircle() * radius;
    target_ = home_ + Vector3{p.x, 0, p.y};
  });
}

void Wanderer::Update() {
  transform()->SetPosition(Vector3::MoveTowards(transform()->Position(), target_, speed * Time::DeltaTime()));
}

}  // namespace Content
