#include "content/scenes/Scenes.h"

#include "content/city/CityBuilder.h"
#include "content/scenes/AdsScene.h"
#include "content/scenes/AnimatedProps.h"
#include "content/scenes/CameraRig.h"
#include "content/scenes/DamageDemo.h"
#include "content/scenes/GameControls.h"
#include "content/scenes/HeroWeapons.h"
#include "content/scenes/MenuCanvas.h"
#include "content/scenes/NavigationDemo.h"
#include "content/scenes/PhysicsDemo.h"
#include "content/scenes/PlaceholderLooks.h"
#include "content/scenes/Placeholders.h"
#include "content/scenes/PlayerHero.h"
#include "content/scenes/PoolDemo.h"
#include "content/scenes/SceneAudio.h"
#include "content/scenes/ScreenCanvas.h"
#include "content/scenes/ShootingRange.h"
#include "content/scenes/TrafficScene.h"
#include "content/scenes/VehicleDemo.h"
#include "content/settings/ProjectLayers.h"
#include "content/templates/Car.h"
#include "content/templates/Pedestrians.h"
#include "content/templates/Pickups.h"
#include "content/templates/Props.h"
#include "content/templates/Ragdolls.h"
#include "content/templates/TrafficCars.h"
#include "content/templates/Weapons.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/characters/player/Player.h"
#include "game/characters/player/PlayerDieManager.h"
#include "game/characters/player/PlayerInfoManager.h"
#include "game/characters/player/PlayerInteractionsManager.h"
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

// The far clip of the default quality level; the fog closes at it.
constexpr float kFarClip = 200;

void BuildSunAndFog() {
  auto* sun = GameObject::Create("Sun");
  sun->transform()->SetRotation(Quaternion::Euler(50, -30, 0));
  auto* light = sun->AddComponent<Light>();
  light->SetType(LightType::Directional);
  light->SetIntensity(1.1f);
  light->SetColor({1, 0.96f, 0.88f, 1});
  light->SetShadows(LightShadows::Soft);
  RenderSettings::SetFog(true);
  RenderSettings::SetFogMode(FogMode::Linear);
  RenderSettings::SetFogColor({0.72f, 0.8f, 0.88f, 1});
  // Linear fog from 0.4 * 200 = 80 m to full at 200 m, so distant objects have faded out by the
  // time the camera's far plane cuts them off.
  RenderSettings::SetFogStartDistance(kFarClip * 0.4f);
  RenderSettings::SetFogEndDistance(kFarClip);
}

// The game's name on a dark backdrop, the first thing a player sees.
void BuildSplashTitle() {
  RectTransform* canvas = CreateScreenCanvas("SplashCanvas");
  RectTransform* backdropRect = RectTransform::Create("Backdrop", canvas);
  backdropRect->Stretch();
  auto* backdrop = backdropRect->gameObject()->AddComponent<Image>();
  backdrop->color = Color(0.07f, 0.09f, 0.13f, 1);
  // Not a raycast target, so an image covering the whole screen does not catch pointer input. The
  // title below is set the same way.
  backdrop->raycastTarget = false;
  RectTransform* titleRect = RectTransform::Create("Title", canvas);
  titleRect->Stretch();
  auto* title = titleRect->gameObject()->AddComponent<Text>();
  title->text = "Vantage";
  title->fontSize = 120;
  title->alignment = TextAnchor::MiddleCenter;
  title->color = Color::White();
  title->raycastTarget = false;
}

void BuildSplash(Scene&) {
  // The first executor lives for the whole run; the game scene's copy gives way to it.
  GameObject::Create("MainThreadExecuter")->AddComponent<Game::GlobalComponent::MainThreadExecuter>();
  GameObject::Create("PlayerInfoManager")->AddComponent<Game::Character::PlayerInfoManager>();
  GameObject::Create("GameStat")->AddComponent<Game::Character::Stats::GameStat>();
  BuildAds();
  BuildSplashTitle();
  auto* logo = GameObject::Create("SplashLogo");
  logo->AddComponent<Spinner>()->degreesPerSecond = 90;
  auto* flow = GameObject::Create("SplashFlow");
  auto* next = flow->AddComponent<TimedSceneSwitch>();
  next->nextScene = "Menu";
  // Counted from the switch's Start; Return skips the rest of the wait.
  next->seconds = 1.5f;
}

void BuildMenu(Scene&) {
  auto* flow = GameObject::Create("MenuFlow");
  auto* next = flow->AddComponent<TimedSceneSwitch>();
  // This must match the name given in RegisterScenes, since the switch loads by name.
  next->nextScene = "Game";
  next->seconds = 3;
  GameObject::Create("MenuBackdrop")->AddComponent<Spinner>()->degreesPerSecond = 10;
  BuildMenuCanvas();
  auto* sync = GameObject::Create("SyncStoredData")->AddComponent<SyncStoredData>();
  sync->Panel = RectTransform::Create("SyncPanel")->gameObject();
  sync->debug = RectTransform::Create("SyncDebug", sync->Panel->transform())->gameObject()->AddComponent<Text>();
  // The panel starts shown or hidden by the component's own flag, and the debug text, being its
  // child, goes with it.
  sync->Panel->SetActive(sync->work);
  AddMenuAudio();
  AddMenuAds();
}

void BuildGame(Scene& scene) {
  GameObject::Create("MainThreadExecuter")->AddComponent<Game::GlobalComponent::MainThreadExecuter>();
  // The pool has to exist before BuildPhysicsDemo, which borrows the yard's car from it while the
  // scene is still being built.
  GameObject::Create("PoolManager")->AddComponent<Game::GlobalComponent::PoolManager>();
  ConfigurePickUps();
  GameObject::Create("PoolDemo")->AddComponent<PoolDemo>();
  GameObject::Create("SystemSettings")->AddComponent<Game::GlobalComponent::SystemSettingsLoader>();
  GameObject::Create("GameEventManager")->AddComponent<Game::GlobalComponent::GameEventManager>();
  GameObject::Create("UIGame")->AddComponent<Game::UI::UIGame>();
  auto* levels = GameObject::Create("LevelManager")->AddComponent<Game::Character::Stats::LevelManager>();
  levels->ExpForFirstLevel = 1000;
  levels->PercenOfExpForNextLevel = 0.1f;
  GameObject* city = City::BuildCityFromFile();
  // The hero starts at the player spawn; without a city file it starts at the origin.
  Transform* spawn = city->transform()->Find("Places/Player/Player spawn");
  // The hero, its props, the walkers and the camera props are all placed from this point, so
  // moving the spawn in the city file moves them together.
  const Vector3 start = spawn ? spawn->Position() : Vector3::Zero();
  GameObject* hero = BuildPlayerHero("Hero", start, spawn ? spawn->Rotation() : Quaternion::Identity());
  GameObject::Create("PlayerInteractionsManager")->AddComponent<Game::Character::PlayerInteractionsManager>();
  GameObject::Create("PlayerDieManager")->AddComponent<Game::Character::PlayerDieManager>();
  auto* monitor = GameObject::Create("PlayerMonitor")->AddComponent<PlayerMonitor>();
  // BuildPlayerHero has already added the Player, so the monitor can be given it here, before the
  // hero's first frame has set it up.
  monitor->player = hero->GetComponent<Game::Character::Player>();
  // The props are built in this call as well; what comes back is just the loose crates, for the
  // monitor's distance lines.
  monitor->crates = BuildPlayerDemoProps(start);
  BuildAnimatedProps(start + Vector3{6, 0, 12});
  BuildDamageDemo(city);
  for (int i = 0; i < 3; ++i) {
    auto* walker = GameObject::Create("Walker" + std::to_string(i));
    // The three stand 10 m ahead of the start along z, at x offsets of -5, 0 and 5. Each wanders
    // about its own spot, and the name's prefix is what later earns it a mannequin.
    walker->transform()->SetPosition(start + Vector3{static_cast<float>(i) * 5.0f - 5, 0, 10});
    walker->AddComponent<Wanderer>();
  }
  Transform* lot = city->transform()->Find("Places/Stunt park/Physics yard");
  // Without the lot the yard is centred at x = -60. Its floor is 80 m wide and so spans -100 to
  // -20, clear of a hero that starts at the origin.
  BuildPhysicsDemo(lot ? lot->Position() : Vector3{-60, 0, 0});
  BuildNavigationDemo();
  BuildGameControls();
  BuildHeroWeapons(hero);
  BuildShootingRange(hero);
  BuildCameraDemoProps(start);
  // The rig's camera sees the city to the far clip, with the game's culling.
  Camera* cam = BuildCameraRig(hero->transform());
  BuildVehicleDemo(hero);
  BuildTraffic(city, hero);
  // The same constant ends the fog, so the two distances have to change together.
  cam->SetFarClipPlane(kFarClip);
  cam->SetCullingMask(Masks::MainCamera);
  cam->SetLayerCullDistances(LayerCullDistances());
  BuildSunAndFog();
  // Looks up the hero, the yard car and the main camera by name or tag, so it must come after the
  // calls that build them.
  AddGameAudio();
  AddGameAds();
  AddPlaceholderLooks(scene);
}

}  // namespace

// The menu and game names here are the ones the timed switches load by, so renaming a scene means
// changing both places. The numbers run from 0 in the order of play.
void RegisterScenes(World& world) {
  world.RegisterScene(kSplashScene, 0, BuildSplash);
  world.RegisterScene("Menu", 1, BuildMenu);
  world.RegisterScene("Game", 2, BuildGame);
}

// Call once on a world before its first scene loads. The builders fetch prototypes by template, as
// the yard does for its car and the hero for its ragdoll waker, so each template has to be
// registered before a scene that uses it is built.
void Install(World& world) {
  ApplyLayers(world);
  // The game's quality levels are the engine's 6 (Low) to 9 (Ultra).
  QualitySettings::SetNames(
      {"Level0", "Level1", "Level2", "Level3", "Level4", "Level5", "Low", "Mid", "High", "Ultra"});
  QualitySettings::SetShadows(ShadowQuality::HardOnly);
  RegisterProps(world);
  RegisterCarTemplates(world);
  RegisterTrafficCarTemplates(world);
  RegisterPedestrianTemplates(world);
  RegisterRagdollTemplates(world);
  RegisterPickupTemplates(world);
  RegisterWeaponTemplates(world);
  RegisterScenes(world);
}

}  // namespace Content
