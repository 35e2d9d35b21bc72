/*
 * Compares Move with the last logged value, not the last frame's, so a slow drift still adds up to
 * a line.
 */
#include "content/scenes/TypedInputMonitor.h"

#include "engine/core/Log.h"
#include "game/camera/input/InputManager.h"

namespace Content {

using namespace Engine;
using Game::Character::Input::InputManager;
using Game::Character::Input::InputType;

void TypedInputMonitor::Update() {
  InputManager& inputs = InputManager::Instance();
  const Vector2 move = inputs.GetInput<Vector2>(InputType::Move, Vector2::Zero());
  // Releasing from 0.04 is less than the 0.05 step, yet still logs one final zero.
  const bool settled = move.SqrMagnitude() < 1e-8f && logged_.SqrMagnitude() > 0;
  if (Vector2::Distance(move, logged_) < logStep && !settled) return;
  logged_ = settled ? Vector2::Zero() : move;
  Log::Debug("Typed input Move ({0:.2f}, {1:.2f})", logged_.x, logged_.y);
}

}  // namespace Content
