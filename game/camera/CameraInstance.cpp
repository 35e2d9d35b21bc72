/*
 * Finds or creates the camera root and caches it; once that root is destroyed, the next call
 * searches again.
 */
#include "game/camera/CameraInstance.h"

namespace Game::Character {

Engine::GameObject* CameraInstance::GetCameraRoot() {
  if (Engine::GameObject* root = cameraRoot.Get()) return root;
  Engine::GameObject* root = Engine::GameObject::Find(RootName);
  if (!root) root = Engine::GameObject::Create(RootName);
  cameraRoot = root;
  return root;
}

}  // namespace Game::Character
