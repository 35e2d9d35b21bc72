#include "content/scenes/Scenes.h"

#include "content/scenes/CameraFollow.h"
#include "content/scenes/GameControls.h"
#include "content/scenes/HeroAnimation.h"
#include "content/scenes/MenuCanvas.h"
#include "content/scenes/NavigationDemo.h"
#include "content/scenes/PhysicsDemo.h"
#include "content/scenes/PlaceholderLooks.h"
#include "content/scenes/Placeholders.h"
#include "content/scenes/PoolDemo.h"
#include "content/templates/Props.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/RectTransform.h"
#include "game/camera/CameraManager.h"
#include "game/camera/config/DefaultConfigs.h"
#include "game/characters/player/PlayerInfoManager.h"
#include "game/characters/stats/GameStat.h"
#include "game/characters/stats/LevelManager.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/foundation/profile/SystemSettingsLoader.h"
#include "game/foundation/timing/MainThreadExecuter.h"
#include "game/missions/events/GameEventManager.h"
#include "game/ui/UIGame.h"
#include "game/ui/menus/SyncStoredData.h"

namespace Content {

using namespace Engine;

namespace {

void BuildSplash(Scene&) {
  // The first executor lives for the whole run; the game scene's copy gives way to it.
  GameObject::Create("MainThreadExecuter")->AddComponent<Game::GlobalComponent::MainThreadExecuter>();
  GameObject::Create("PlayerInfoManager")->AddComponent<Game::Character::PlayerInfoManager>();
  GameObject::Create("GameStat")->AddComponent<Game::Character::Stats::GameStat>();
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
  auto* sync = GameObject::Create("SyncStoredData")->AddComponent<SyncStoredData>();
  sync->Panel = RectTransform::Create("SyncPanel")->gameObject();
  sync->debug = RectTransform::Create("SyncDebug", sync->Panel->transform())->gameObject()->AddComponent<Text>();
  sync->Panel->SetActive(sync->work);
}

// The camera manager on "Main Camera", its modes on the sibling objects; it wakes after them.
void BuildCameraRig(Transform* hero) {
  auto* rig = GameObject::Create("CameraRig");
  auto* demo = GameObject::Create("DebugMode", rig->transform());
  demo->AddComponent<Game::Character::ThirdPersonConfig>();
  auto* follow = demo->AddComponent<CameraFollow>();
  auto* camera = GameObject::Create("Main Camera", rig->transform());
  camera->SetTag(Camera::MainCameraTag);
  camera->AddComponent<Camera>();
  auto* manager = camera->AddComponent<Game::Character::CameraManager>();
  manager->ActivateModeOnStart = follow;
  manager->CameraTarget = hero;
}

void BuildGame(Scene& scene) {
  GameObject::Create("MainThreadExecuter")->AddComponent<Game::GlobalComponent::MainThreadExecuter>();
  GameObject::Create("PoolManager")->AddComponent<Game::GlobalComponent::PoolManager>();
  GameObject::Create("PoolDemo")->AddComponent<PoolDemo>();
  GameObject::Create("SystemSettings")->AddComponent<Game::GlobalComponent::SystemSettingsLoader>();
  GameObject::Create("GameEventManager")->AddComponent<Game::GlobalComponent::GameEventManager>();
  GameObject::Create("UIGame")->AddComponent<Game::UI::UIGame>();
  auto* levels = GameObject::Create("LevelManager")->AddComponent<Game::Character::Stats::LevelManager>();
  levels->ExpForFirstLevel = 1000;
  levels->PercenOfExpForNextLevel = 0.1f;
  auto* city = GameObject::Create("City");
  for (int i = 0; i < 4; ++i) {
    auto* block = GameObject::Create("Block" + std::to_string(i), city->transform());
    block->transform()->SetLocalPosition({static_cast<float>(i) * 20.0f, 0, 30});
    block->AddComponent<Spinner>()->degreesPerSecond = 5.0f * static_cast<float>(i + 1);
  }
  auto* hero = GameObject::Create("Hero");
  hero->SetTag("Player");
  hero->AddComponent<KeyMover>();
  AddHeroAnimation(hero);
  for (int i = 0; i < 3; ++i) {
    auto* walker = GameObject::Create("Walker" + std::to_string(i));
    walker->transform()->SetPosition({static_cast<float>(i) * 5.0f, 0, 10});
    walker->AddComponent<Wanderer>();
  }
  BuildPhysicsDemo({-60, 0, 0});
  BuildNavigationDemo();
  BuildGameControls();
  BuildCameraRig(hero->transform());
  AddPlaceholderLooks(scene);
}

}  // namespace

void RegisterScenes(World& world) {
  world.RegisterScene(kSplashScene, 0, BuildSplash);
  world.RegisterScene("Menu", 1, BuildMenu);
  world.RegisterScene("Game", 2, BuildGame);
}

void Install(World& world) {
  // The game's quality levels are the engine's 6 (Low) to 9 (Ultra).
  QualitySettings::SetNames(
      {"Level0", "Level1", "Level2", "Level3", "Level4", "Level5", "Low", "Mid", "High", "Ultra"});
  RegisterProps(world);
  RegisterScenes(world);
}

}  // namespace Content
