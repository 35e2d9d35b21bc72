#include "engine/input/Input.h"

namespace Engine {

void InputSystem::PressKey(KeyCode key) { pendingDown_.insert(static_cast<int>(key)); }
void InputSystem::ReleaseKey(KeyCode key) { pendingUp_.insert(static_cast<int>(key)); }

void InputSystem::BeginFrame() {
  down_.clear();
  up_.clear();
  if (source_) source_->Poll(world_.GetTime().realtimeSinceStartup, *this);
  for (int k : pendingDown_)
    if (held_.insert(k).second) down_.insert(k);
  for (int k : pendingUp_)
    if (held_.erase(k) > 0) up_.insert(k);
  pendingDown_.clear();
  pendingUp_.clear();
}

std::uint64_t InputSystem::StateHash() const {
  std::uint64_t h = 0;
  for (int k : held_) h += static_cast<std::uint64_t>(k) * 0x9e3779b97f4a7c15ULL;
  return h;
}

InputSystem* Input::System() {
  World* w = World::Current();
  return w ? &w->GetSystem<InputSystem>() : nullptr;
}

bool Input::GetKey(KeyCode key) {
  auto* s = System();
  return s && s->GetKey(key);
}
bool Input::GetKeyDown(KeyCode key) {
  auto* s = System();
  return s && s->GetKeyDown(key);
}
bool Input::GetKeyUp(KeyCode key) {
  auto* s = System();
  return s && s->GetKeyUp(key);
}
bool Input::AnyKey() {
  auto* s = System();
  return s && s->AnyKey();
}
bool Input::AnyKeyDown() {
  auto* s = System();
  return s && s->AnyKeyDown();
}

}  // namespace Engine
