#include "content/scenes/GameControls.h"
#include "content/scenes/ScreenCanvas.h"

#include <string>
#include <utility>

#include "content/scenes/DemoButton.h"
#include "content/scenes/DemoStick.h"
#include "content/scenes/TypedInputMonitor.h"
#include "content/ui/Icons.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/camera/CameraInstance.h"
#include "game/camera/input/InputManager.h"
#include "game/camera/input/ThirdPersonInput.h"
#include "game/ui/controls/CharacterPanels.h"
#include "game/ui/controls/ControlsPanelManager.h"
#include "game/ui/controls/VehiclePanels.h"
#include "game/ui/hud/ControlButtonManager.h"
#include "game/ui/hud/DangerIndicator.h"
#include "game/ui/hud/Hud.h"
#include "game/ui/menus/MenuPanelManager.h"

namespace Content {

using namespace Engine;
using namespace Game::UI;

namespace {

// The move stick sits low on the left, its centre this far from the corner.
constexpr Vector2 kStickCentre{180, 180};
constexpr float kStickSize = 240;
constexpr float kStickRange = 100;
constexpr float kThumbSize = 80;
// The look pad covers the right half of the screen; a full-scale look is this far.
constexpr float kLookRange = 200;
constexpr Vector2 kButtonSize{110, 110};
constexpr float kGetInSeconds = 1.5f;
// The icons are drawn white; the buttons show them nearly opaque, the stick's well fainter.
const Color kButtonColour{1, 1, 1, 0.9f};
const Color kStickColour{1, 1, 1, 0.7f};
// The stick's well (a ring on a button face) is drawn near its on-screen size, so it stays sharp.
constexpr int kStickWellPixels = 256;
// The ground panel's hold buttons, centres from the bottom-right corner.
constexpr Vector2 kJumpButton{120, 140};
constexpr Vector2 kSprintButton{260, 100};
constexpr Vector2 kCrouchButton{120, 280};
constexpr Vector2 kShootRopeButton{260, 240};
// The get-in and get-out buttons, centres from the top-right corner.
constexpr Vector2 kVehicleButton{120, 80};
// Fly on the ground panel, Land on the flying one: both press the virtual "Fly" button.
constexpr Vector2 kFlyButton{120, 420};

RectTransform* Stretched(const std::string& name, Transform* parent) {
  RectTransform* rt = RectTransform::Create(name, parent);
  rt->Stretch();
  return rt;
}

RectTransform* Panel(const std::string& name, Transform* parent, bool shown) {
  RectTransform* rt = Stretched(name, parent);
  rt->gameObject()->SetActive(shown);
  return rt;
}

DemoStick* MoveStick(Transform* panel, bool vertical = true) {
  RectTransform* base = RectTransform::Create("MoveStick", panel);
  base->SetAnchors({0, 0}, {0, 0});
  base->SetSizeDelta({kStickSize, kStickSize});
  base->SetAnchoredPosition(kStickCentre);
  auto* well = base->gameObject()->AddComponent<Image>();
  well->sprite = ButtonSprite(Icon::Ring, kStickWellPixels);
  well->color = kStickColour;
  RectTransform* thumb = RectTransform::Create("Thumb", base);
  thumb->SetSizeDelta({kThumbSize, kThumbSize});
  auto* knob = thumb->gameObject()->AddComponent<Image>();
  knob->sprite = ButtonSprite(Icon::Dot);
  knob->color = kButtonColour;
  knob->raycastTarget = false;
  auto* stick = base->gameObject()->AddComponent<DemoStick>();
  stick->movementRange = kStickRange;
  stick->useY = vertical;
  stick->thumb = thumb;
  return stick;
}

// A round hold button low on the right, its centre this far from the bottom-right corner, showing its
// icon; it holds the virtual button of its name, or the one given.
void HoldButton(const std::string& name, Icon icon, Transform* panel, Vector2 fromBottomRight,
                const std::string& holds = {}) {
  RectTransform* rt = RectTransform::Create(name + "Button", panel);
  rt->SetAnchors({1, 0}, {1, 0});
  rt->SetSizeDelta(kButtonSize);
  rt->SetAnchoredPosition({-fromBottomRight.x, fromBottomRight.y});
  auto* image = rt->gameObject()->AddComponent<Image>();
  image->sprite = ButtonSprite(icon);
  image->color = kButtonColour;
  rt->gameObject()->AddComponent<DemoButton>()->buttonName = holds.empty() ? name : holds;
}

DemoStick* LookPad(Transform* panel) {
  RectTransform* pad = RectTransform::Create("LookPad", panel);
  pad->SetAnchors({0.5f, 0}, {1, 1});
  pad->SetSizeDelta({0, 0});
  pad->gameObject()->AddComponent<Image>()->color = Color::Clear();
  auto* stick = pad->gameObject()->AddComponent<DemoStick>();
  stick->horizontalAxisName = "Horizontal_R";
  stick->verticalAxisName = "Vertical_R";
  stick->movementRange = kLookRange;
  return stick;
}

GameObject* CornerButton(const std::string& name, std::shared_ptr<Sprite> face, Transform* panel, Vector2 fromTopRight,
                         bool shown) {
  RectTransform* rt = RectTransform::Create(name, panel);
  rt->SetAnchors({1, 1}, {1, 1});
  rt->SetSizeDelta(kButtonSize);
  rt->SetAnchoredPosition({-fromTopRight.x, -fromTopRight.y});
  auto* image = rt->gameObject()->AddComponent<Image>();
  image->sprite = std::move(face);
  image->color = kButtonColour;
  rt->gameObject()->AddComponent<Button>();
  rt->gameObject()->SetActive(shown);
  return rt->gameObject();
}

Image* ReloadIndicator(Transform* panel) {
  auto* image =
      CornerButton("ReloadIndicator", ButtonSprite(Icon::Reload), panel, {120, 240}, true)->GetComponent<Image>();
  image->type = Image::Type::Filled;
  return image;
}

template <class T>
T* PanelOf(RectTransform* rt, ControlsType type) {
  T* panel = rt->gameObject()->AddComponent<T>();
  panel->ControlsType = type;
  return panel;
}

void CharacterPanel(Transform* controls) {
  RectTransform* character = Panel("Character", controls, true);
  auto* sub = PanelOf<SubPanelsController>(character, ControlsType::Character);
  const std::pair<const char*, ControlsType> kinds[] = {{"OnGroundControls", ControlsType::OnFoot},
                                                        {"FlyControls", ControlsType::OnFly}};
  for (const auto& [name, type] : kinds) {
    RectTransform* rt = Panel(name, character->transform(), type == ControlsType::OnFoot);
    CharacterControlPanel* panel = type == ControlsType::OnFoot ? PanelOf<CharacterControlPanel>(rt, type)
                                                                : PanelOf<CharacterFlyControlPanel>(rt, type);
    panel->RotatePad = LookPad(rt->transform());
    DemoStick* stick = MoveStick(rt->transform());
    stick->useKeys = true;
    panel->MoveJoystick = stick;
    if (type == ControlsType::OnFoot) {
      // Over the look pad's corner, so a finger on them is taken before the pad sees it.
      HoldButton("Jump", Icon::Jump, rt->transform(), kJumpButton);
      HoldButton("Sprint", Icon::Sprint, rt->transform(), kSprintButton);
      HoldButton("Crouch", Icon::Crouch, rt->transform(), kCrouchButton);
      HoldButton("Fly", Icon::Fly, rt->transform(), kFlyButton);
    } else {
      HoldButton("Land", Icon::Land, rt->transform(), kFlyButton, "Fly");
    }
    HoldButton("ShootRope", Icon::Rope, rt->transform(), kShootRopeButton);
    // Shown by the player's hub while a vehicle is near enough to enter; the hub puts the vehicle's
    // own face on it.
    if (type == ControlsType::OnFoot)
      CornerButton("GetInButton", ButtonSprite(Icon::DoorIn), rt->transform(), kVehicleButton, false);
    sub->ControlPanels.emplace_back(rt->gameObject());
  }
}

template <class T>
T* PedalPanel(const char* name, ControlsType type, Transform* controls) {
  RectTransform* rt = Panel(name, controls, false);
  auto* panel = PanelOf<T>(rt, type);
  panel->Joysticks = {MoveStick(rt->transform(), false)};
  auto* pedals = rt->gameObject()->AddComponent<ControlButtonManager>();
  pedals->SetEnabled(false);  // the panel switches it on when it opens
  panel->ButtonManager = pedals;
  panel->GetOutButton = CornerButton("GetOutButton", ButtonSprite(Icon::DoorOut), rt->transform(), {120, 80}, false);
  panel->GetInAnimationLength = kGetInSeconds;
  return panel;
}

void VehiclePanels(Transform* controls) {
  RectTransform* car = Panel("Car", controls, false);
  PanelOf<CarControlPanel>(car, ControlsType::Car);
  MoveStick(car->transform());
  // Shown by the player's hub while the player drives.
  CornerButton("GetOutButton", ButtonSprite(Icon::DoorOut), car->transform(), kVehicleButton, false);

  PedalPanel<BikeControlPanel>("Moto", ControlsType::Moto, controls);
  PedalPanel<BikeControlPanel>("Bike", ControlsType::Bike, controls);
  auto* tank = PedalPanel<TankControlPanel>("Tank", ControlsType::Tank, controls);
  tank->ReloadIndicator = ReloadIndicator(tank->transform());

  RectTransform* copter = Panel("Copter", controls, false);
  auto* heli = PanelOf<HelicopterControlPanel>(copter, ControlsType::Copter);
  heli->RotatePad = LookPad(copter->transform());
  heli->MoveJoystick = MoveStick(copter->transform());
  heli->GetOutButton = CornerButton("GetOutButton", ButtonSprite(Icon::DoorOut), copter->transform(), {120, 80}, false);
  heli->ReloadIndicator = ReloadIndicator(copter->transform());

  RectTransform* mechRect = Panel("Mech", controls, false);
  auto* mech = PanelOf<MechControlPanel>(mechRect, ControlsType::Mech);
  mech->RotatePad = LookPad(mechRect->transform());
  mech->MoveJoystick = MoveStick(mechRect->transform());
  mech->GetOutButton =
      CornerButton("GetOutButton", ButtonSprite(Icon::DoorOut), mechRect->transform(), {120, 80}, false);
  // The right turn's arrow, and the same face read right to left for the left turn.
  const std::shared_ptr<Sprite> right = ButtonSprite(Icon::Arrow);
  const Rect whole = right->GetRect();
  mech->RotateLeft = CornerButton(
      "RotateLeft", Sprite::Create(right->GetTexture(), Rect(whole.XMax(), whole.y, -whole.width, whole.height)),
      mechRect->transform(), {420, 400}, false);
  mech->RotateRight = CornerButton("RotateRight", right, mechRect->transform(), {260, 400}, false);
  mech->ReloadIndicator = ReloadIndicator(mechRect->transform());
  mech->GetInAnimationLength = kGetInSeconds;
}

// The HUD panel at "UI/Canvas/Game/Hud", with the danger banner across the top, hidden.
void HudPanel(Transform* game) {
  RectTransform* hud = Stretched("Hud", game);
  auto* panel = hud->gameObject()->AddComponent<Hud>();
  RectTransform* bannerRect = RectTransform::Create("DangerIndicator", hud->transform());
  bannerRect->SetAnchors({0.5f, 1}, {0.5f, 1});
  bannerRect->SetSizeDelta({640, 60});
  bannerRect->SetAnchoredPosition({0, -60});
  auto* banner = bannerRect->gameObject()->AddComponent<DangerIndicator>();
  RectTransform* textRect = Stretched("Text", bannerRect->transform());
  auto* text = textRect->gameObject()->AddComponent<Text>();
  text->fontSize = 28;
  text->alignment = TextAnchor::MiddleCenter;
  text->color = Color(1, 0.25f, 0.2f, 1);
  text->raycastTarget = false;
  textRect->gameObject()->SetActive(false);
  banner->text = text;
  panel->dangerIndicator = banner;
}

void ControlsCanvas() {
  GameObject* ui = GameObject::Create("UI");
  RectTransform* canvasRect = CreateScreenCanvas("Canvas", ui->transform());

  RectTransform* game = Stretched("Game", canvasRect->transform());
  HudPanel(game->transform());
  RectTransform* controls = Stretched("Controls", game->transform());
  CharacterPanel(controls->transform());
  VehiclePanels(controls->transform());
  auto* menu = controls->gameObject()->AddComponent<MenuPanelManager>();
  menu->FirstOpen = controls->transform()->Find("Character")->gameObject();
  controls->gameObject()->AddComponent<ControlsPanelManager>();
}

void TypedInputs() {
  using namespace Game::Character;
  GameObject* input = GameObject::Create("CameraInput", CameraInstance::GetCameraRoot()->transform());
  input->AddComponent<Input::ThirdPersonInput>();
  input->AddComponent<Input::InputManager>();
  input->AddComponent<TypedInputMonitor>();
}

}  // namespace

void BuildGameControls() {
  ControlsCanvas();
  TypedInputs();
}

}  // namespace Content
