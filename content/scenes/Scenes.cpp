#include "content/scenes/Scenes.h"

#include "content/scenes/CameraFollow.h"
#include "content/scenes/MenuCanvas.h"
#include "content/scenes/PhysicsDemo.h"
#include "content/scenes/Placeholders.h"
#include "content/scenes/PoolDemo.h"
#include "content/templates/Props.h"
#include "engine/render/Camera.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/foundation/timing/MainThreadExecuter.h"

namespace Content {

using namespace Engine;

namespace {

void BuildSplash(Scene&) {
  // The first executor lives for the whole run; the game scene's copy gives way to it.
  GameObject::Create("MainThreadExecuter")->AddComponent<Game::GlobalComponent::MainThreadExecuter>();
  auto* logo = GameObject::Create("SplashLogo");
  logo->AddComponent<Spinner>()->degreesPerSecond = 90;
  auto* flow = GameObject::Create("SplashFlow");
  auto* next = flow->AddComponent<TimedSceneSwitch>();
  next->nextScene = "Menu";
  next->seconds = 1.5f;
}

void BuildMenu(Scene&) {
  auto* flow = GameObject::Create("MenuFlow");
  auto* next = flow->AddComponent<TimedSceneSwitch>();
  next->nextScene = "Game";
  next->seconds = 3;
  GameObject::Create("MenuBackdrop")->AddComponent<Spinner>()->degreesPerSecond = 10;
  BuildMenuCanvas();
}

void BuildGame(Scene&) {
  GameObject::Create("MainThreadExecuter")->AddComponent<Game::GlobalComponent::MainThreadExecuter>();
  GameObject::Create("PoolManager")->AddComponent<Game::GlobalComponent::PoolManager>();
  GameObject::Create("PoolDemo")->AddComponent<PoolDemo>();
  auto* city = GameObject::Create("City");
  for (int i = 0; i < 4; ++i) {
    auto* block = GameObject::Create("Block" + std::to_string(i), city->transform());
    block->transform()->SetLocalPosition({static_cast<float>(i) * 20.0f, 0, 30});
    block->AddComponent<Spinner>()->degreesPerSecond = 5.0f * static_cast<float>(i + 1);
  }
  auto* hero = GameObject::Create("Hero");
  hero->SetTag("Player");
  hero->AddComponent<KeyMover>();
  auto* camera = GameObject::Create("Main Camera");
  camera->SetTag(Camera::MainCameraTag);
  camera->AddComponent<Camera>();
  camera->AddComponent<CameraFollow>()->targetName = hero->Name();
  for (int i = 0; i < 3; ++i) {
    auto* walker = GameObject::Create("Walker" + std::to_string(i));
    walker->transform()->SetPosition({static_cast<float>(i) * 5.0f, 0, 10});
    walker->AddComponent<Wanderer>();
  }
  BuildPhysicsDemo({-60, 0, 0});
}

}  // namespace

void RegisterScenes(World& world) {
  world.RegisterScene(kSplashScene, 0, BuildSplash);
  world.RegisterScene("Menu", 1, BuildMenu);
  world.RegisterScene("Game", 2, BuildGame);
}

void Install(World& world) {
  RegisterProps(world);
  RegisterScenes(world);
}

}  // namespace Content
