// The icons where a player sees them: on the game scene's controls, the crosshair and the weapon
// image, and the game's name on the splash.
#include <gtest/gtest.h>

#include <string>

#include "content/scenes/DemoButton.h"
#include "content/scenes/DemoStick.h"
#include "content/scenes/Scenes.h"
#include "content/ui/Icons.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/characters/player/PlayerInteractionsManager.h"
#include "game/vehicles/DrivableVehicle.h"
#include "tests/content/GameSceneWorld.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Content::Icon;
using Engine::Testing::TestWorld;

namespace {

// A game scene with lookups for the images on its canvas. Both helpers give null for a missing
// object, image or sprite, so the calling test can name the path that failed.
struct GameWorld : ContentTests::GameSceneWorld {
  // Under the screen canvas, shown or not.
  static const Image* ImageAt(const std::string& path) {
    // Only the root is searched for by name in the world; the rest of the path is walked down from
    // its transform.
    GameObject* ui = GameObject::Find("UI");
    Transform* t = ui ? ui->transform()->Find("Canvas/Game/" + path) : nullptr;
    return t ? t->gameObject()->GetComponent<Image>() : nullptr;
  }
  static std::shared_ptr<Texture> TextureAt(const std::string& path) {
    const Image* image = ImageAt(path);
    // An image without a sprite reads as having no texture, the same as a missing image.
    return image && image->sprite ? image->sprite->GetTexture() : nullptr;
  }
};

// Puts a readable name in failure messages, where a shared pointer would print as an address.
std::string NameOf(const std::shared_ptr<Texture>& texture) { return texture ? texture->Name() : "none"; }

}  // namespace

// Textures are compared by pointer, not by pixels. That works because Content hands out one shared
// texture for an icon at a given size, so asking again returns the very object the scene holds.
// Drawing a fresh copy for a control would fail here even if it looked the same.
TEST(IconsInScenes, EveryControlOfTheGameSceneShowsItsIcon) {
  GameWorld g;
  // These prefixes continue the path ImageAt starts: the jump button is looked up under UI as
  // Canvas/Game/Controls/Character/OnGroundControls/JumpButton.
  const std::string ground = "Controls/Character/OnGroundControls/", flying = "Controls/Character/FlyControls/";
  struct Case {
    std::string path;
    std::shared_ptr<Texture2D> texture;
  };
  // The size and the kind of picture are part of the match. Icon::Aim appears as a plain icon at
  // 48 for the crosshair and as a button face at 64 for the toggle, and these are different
  // textures.
  const Case cases[] = {
      {ground + "JumpButton", Content::ButtonTexture(Icon::Jump)},
      {ground + "SprintButton", Content::ButtonTexture(Icon::Sprint)},
      {ground + "CrouchButton", Content::ButtonTexture(Icon::Crouch)},
      {ground + "FlyButton", Content::ButtonTexture(Icon::Fly)},
      {ground + "ShootRopeButton", Content::ButtonTexture(Icon::Rope)},
      {ground + "AimButton", Content::ButtonTexture(Icon::Aim)},
      {ground + "FireButton", Content::ButtonTexture(Icon::Fire)},
      {ground + "GetInButton", Content::ButtonTexture(Icon::DoorIn)},
      {ground + "MoveStick", Content::ButtonTexture(Icon::Ring, 256)},
      {ground + "MoveStick/Thumb", Content::ButtonTexture(Icon::Dot)},
      {flying + "LandButton", Content::ButtonTexture(Icon::Land)},
      {flying + "ShootRopeButton", Content::ButtonTexture(Icon::Rope)},
      {"Controls/Car/GetOutButton", Content::ButtonTexture(Icon::DoorOut)},
      {"Controls/Car/MoveStick", Content::ButtonTexture(Icon::Ring, 256)},
      {"Controls/Moto/GetOutButton", Content::ButtonTexture(Icon::DoorOut)},
      {"Controls/Copter/GetOutButton", Content::ButtonTexture(Icon::DoorOut)},
      {"Controls/Tank/ReloadIndicator", Content::ButtonTexture(Icon::Reload)},
      {"Controls/Mech/RotateRight", Content::ButtonTexture(Icon::Arrow)},
      {"Controls/Mech/RotateLeft", Content::ButtonTexture(Icon::Arrow)},
      {"Hud/Crosshair", Content::IconTexture(Icon::Aim, 48)},
      {"Hud/AutoAimToggle", Content::ButtonTexture(Icon::Aim, 64)},
      {"Hud/AutoAimToggle/Checkmark", Content::IconTexture(Icon::Dot, 40)},
      {"Hud/WeaponImage", Content::IconTexture(Icon::Fist, 64)},  // the fists are out at the start
  };
  for (const auto& c : cases) {
    // A missing image ends the test, as there is nothing to compare; a wrong texture is recorded
    // and the loop goes on to the next row.
    ASSERT_NE(GameWorld::ImageAt(c.path), nullptr) << c.path;
    EXPECT_EQ(GameWorld::TextureAt(c.path), c.texture) << c.path << " shows " << NameOf(GameWorld::TextureAt(c.path));
  }
  // The left turn shows the right turn's arrow read right to left.
  EXPECT_LT(GameWorld::ImageAt("Controls/Mech/RotateLeft")->sprite->GetRect().width, 0);
  // The table cannot tell the two turns apart, since both use one texture. Only the sign of the
  // sprite's width does.
  EXPECT_GT(GameWorld::ImageAt("Controls/Mech/RotateRight")->sprite->GetRect().width, 0);

  // Nothing a finger can press is left a blank square.
  GameObject* ui = GameObject::Find("UI");
  ASSERT_NE(ui, nullptr);
  int controls = 0;
  // Checks one control and counts it. A control outside the UI root, without an image or with a
  // fully clear one returns before the count, so it neither fails nor helps to reach the minimum
  // below.
  auto check = [&](const Component* control) {
    if (!control->transform()->IsChildOf(ui->transform())) return;
    const Image* image = control->GetComponent<Image>();
    if (!image || image->color.a == 0) return;  // the look pads are clear on purpose
    ++controls;
    EXPECT_NE(image->sprite, nullptr) << control->gameObject()->Name() << " under "
                                      << control->transform()->Parent()->gameObject()->Name();
  };
  // Passing true takes in inactive objects, so controls on panels that are not up are checked too.
  for (const auto* c : FindObjectsOfType<Content::DemoButton>(true)) check(c);
  for (const auto* c : FindObjectsOfType<Content::DemoStick>(true)) check(c);
  for (const auto* c : FindObjectsOfType<Button>(true)) check(c);
  for (const auto* c : FindObjectsOfType<Toggle>(true)) check(c);
  // If the searches found nothing, check would never run and the test would pass without looking
  // at a single control.
  EXPECT_GT(controls, 20);
}

TEST(IconsInScenes, TheWeaponImageShowsTheCurrentWeaponsIconAtItsOwnSize) {
  GameWorld g;
  struct Case {
    KeyCode key;
    Icon icon;
  };
  // Digit 3 is slot 2 (the pistol), digit 4 slot 3 (the shotgun), digit 1 slot 0 (the fists).
  const Case cases[] = {
      {KeyCode::Alpha3, Icon::Pistol}, {KeyCode::Alpha4, Icon::Shotgun}, {KeyCode::Alpha1, Icon::Fist}};
  // The fists come last in the table because they are out at the start: as the first row they
  // would pass without any switch.
  for (const auto& c : cases) {
    // The key stays down for two frames and its release gets a frame of its own, so the next row
    // starts with no key held.
    g.tw.world().GetSystem<InputSystem>().PressKey(c.key);
    g.tw.Frames(2);
    g.tw.world().GetSystem<InputSystem>().ReleaseKey(c.key);
    g.tw.Frames(1);
    const auto texture = GameWorld::TextureAt("Hud/WeaponImage");
    EXPECT_EQ(texture, Content::IconTexture(c.icon, 64)) << Content::IconName(c.icon) << ": " << NameOf(texture);
    // The rect must match the 64 pixels the icon was drawn at, so the picture is neither stretched
    // nor squeezed.
    const Rect r = GameWorld::ImageAt("Hud/WeaponImage")->rectTransform()->GetRect();
    EXPECT_EQ(r.width, 64);
    EXPECT_EQ(r.height, 64);
  }
}

TEST(IconsInScenes, TheGetInButtonShowsACarForACarAndTheGetOutButtonTheWayOut) {
  GameWorld g;
  auto* hub = Game::Character::PlayerInteractionsManager::Instance();
  ASSERT_NE(hub, nullptr);
  Game::Vehicle::DrivableVehicle* car = nullptr;
  for (auto* v : FindObjectsOfType<Game::Vehicle::DrivableVehicle>())
    if (v->gameObject()->Name() == "ParkedCar1") car = v;
  ASSERT_NE(car, nullptr);
  // The vehicle is set on the hub before the switch, so the button's picture can be chosen for a
  // car without the hero walking up to one.
  hub->LastDrivableVehicle = car;
  hub->SwitchInOutVehicleButtons(true, false, false);
  g.tw.Frames(1);
  const auto texture = GameWorld::TextureAt("Controls/Character/OnGroundControls/GetInButton");
  EXPECT_EQ(texture, Content::ButtonTexture(Icon::Car)) << NameOf(texture);
  // These three share the general door picture, unlike the car with its own.
  for (const auto* sprite : {&hub->GetInSprites.Motorbike, &hub->GetInSprites.Tank, &hub->GetInSprites.Boat})
    EXPECT_EQ((*sprite)->GetTexture(), Content::ButtonTexture(Icon::DoorIn));
  EXPECT_EQ(hub->GetInSprites.BoatGetOut->GetTexture(), Content::ButtonTexture(Icon::DoorOut));
}

TEST(IconsInScenes, TheSplashShowsTheGamesName) {
  TestWorld tw;
  // Set before the scene loads, so the title's rect has a known screen to fill.
  Screen::SetResolution(1280, 720, false);
  Content::Install(tw.world());
  SceneManager::LoadScene(Content::kSplashScene);
  tw.Frames(1);
  // The title is found by its words, not its object's name, and stays null if no active text
  // matches.
  const Text* title = nullptr;
  for (const auto* text : FindObjectsOfType<Text>())
    if (text->text == "Vantage") title = text;
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(title->IsActiveAndEnabled());
  EXPECT_GT(title->EffectiveAlpha(), 0.9f);
  EXPECT_EQ(title->alignment, TextAnchor::MiddleCenter);
  // Across the whole screen, so the middle alignment centres it.
  const Rect screen = title->rectTransform()->ScreenRect();
  EXPECT_NEAR(screen.width, 1280, 1);
  EXPECT_NEAR(screen.height, 720, 1);
}
