/*
 * Builds small worlds of control panels and checks which panel is shown, which sticks and buttons
 * own the named input axes, and what happens when a lookup fails. PanelWorld supplies the scene
 * for most tests; they switch panels through the static Controls calls, step frames, then read
 * axes back from the world's VirtualInput. Several controls share the names "Horizontal" and
 * "Vertical", so a panel must give up its axes before another can take them. The last tests need
 * no panels: they cover virtual button presses and the axis of ControlButtonManager.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/VirtualInput.h"
#include "engine/ui/Selectable.h"
#include "game/ui/controls/CharacterPanels.h"
#include "game/ui/controls/Controls.h"
#include "game/ui/controls/ControlsPanelManager.h"
#include "game/ui/controls/InputButton.h"
#include "game/ui/controls/StickControl.h"
#include "game/ui/controls/VehiclePanels.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using namespace Game::UI;
using Engine::Testing::TestWorld;
using Game::Vehicle::VehicleType;

namespace {

// A stick that owns two axes while enabled and holds them at a set value.
class TestStick : public Component, public IStickControl {
 public:
  // The names are read in OnEnable, so they must be set before the stick is first enabled; a later
  // change has no effect until it is enabled again.
  std::string horizontal = "Horizontal", vertical = "Vertical";
  float value = 0;
  void OnEnable() override {
    h_ = VirtualInput::Current()->CreateAxis(horizontal);
    v_ = VirtualInput::Current()->CreateAxis(vertical);
  }
  // Removal goes by name, so the registered check matters: a stick whose axis was refused as a
  // duplicate would otherwise remove the axis of the stick that holds the name. The null check
  // covers a stick that was never enabled.
  void OnDisable() override {
    for (auto* a : {&h_, &v_})
      if (*a && (*a)->IsRegistered()) VirtualInput::Current()->RemoveAxis((*a)->Name());
  }
  // Both axes are used without a null check, which relies on OnEnable having run before the first
  // frame step. A set value reaches the axes only when a frame runs.
  void Update() override {
    h_->Update(value);
    v_->Update(value);
  }

 private:
  std::shared_ptr<VirtualAxis> h_, v_;
};

// Counts how often its object is switched on.
class EnableCounter : public Component {
 public:
  int enables = 0;
  void OnEnable() override { ++enables; }
};

// A panel that records its hooks.
class RecordingPanel : public ControlPanel {
 public:
  int opens = 0, closes = 0;
  void OnOpen() override { ++opens; }
  void OnClose() override { ++closes; }
};

// The object is created under its parent first and switched off afterwards, so components added to
// an inactive child do not wake until it is switched on. The parent must not be null.
GameObject* Child(const std::string& name, GameObject* parent, bool active = true) {
  GameObject* go = GameObject::Create(name, parent->transform());
  go->SetActive(active);
  return go;
}

// The names are assigned after the component is added, so custom names work only while activation
// is suspended or the object is inactive. Otherwise OnEnable would already have claimed the
// default names.
TestStick* AddStick(GameObject* go, std::string h = "Horizontal", std::string v = "Vertical") {
  auto* s = go->AddComponent<TestStick>();
  s->horizontal = std::move(h);
  s->vertical = std::move(v);
  return s;
}

// The controls canvas as the game scene lays it out: UI/Canvas/Game/Controls with the character's
// two sub-panels and one panel per vehicle kind, the character shown first.
struct PanelWorld {
  // The world comes first, so it is built before anything else here and destroyed last. The
  // pointers below refer to objects in it and own nothing.
  TestWorld tw;
  GameObject* controls = nullptr;
  ControlsPanelManager* manager = nullptr;
  SubPanelsController* character = nullptr;
  CharacterControlPanel* onFoot = nullptr;
  CharacterFlyControlPanel* flying = nullptr;
  TestStick *footMove = nullptr, *footLook = nullptr, *flyMove = nullptr, *carStick = nullptr;
  EnableCounter* characterEnables = nullptr;
  RecordingPanel* boat = nullptr;
  CarControlPanel* car = nullptr;
  TankControlPanel* tank = nullptr;
  GameObject* tankGetOut = nullptr;
  ControlButtonManager* tankPedals = nullptr;

  // With wire false the two managers are left out, so manager stays null and a test can add its
  // own in a chosen state.
  explicit PanelWorld(bool wire = true) {
    // Holds back the wake-up of everything created below until its fields are set. Without this
    // the look pad would register under the default names instead of "Horizontal_R" and
    // "Vertical_R".
    tw.world().SuspendActivation();
    GameObject* ui = GameObject::Create("UI");
    controls = Child("Controls", Child("Game", Child("Canvas", ui)));

    GameObject* ch = Child("Character", controls);
    character = ch->AddComponent<SubPanelsController>();
    character->ControlsType = ControlsType::Character;
    characterEnables = ch->AddComponent<EnableCounter>();
    GameObject* foot = Child("OnGroundControls", ch);
    onFoot = foot->AddComponent<CharacterControlPanel>();
    onFoot->ControlsType = ControlsType::OnFoot;
    footMove = AddStick(Child("MoveStick", foot));
    footLook = AddStick(Child("LookPad", foot), "Horizontal_R", "Vertical_R");
    onFoot->MoveJoystick = footMove;
    onFoot->RotatePad = footLook;
    // Starts switched off because its move stick uses the same axis names as the on-foot one, and
    // a name can have one owner at a time.
    GameObject* fly = Child("FlyControls", ch, false);
    flying = fly->AddComponent<CharacterFlyControlPanel>();
    flying->ControlsType = ControlsType::OnFly;
    flyMove = AddStick(Child("MoveStick", fly));
    flying->MoveJoystick = flyMove;
    // The order sets the sub-panel indexes used by the tests: 0 is on foot, 1 is flying.
    character->ControlPanels = {foot, fly};

    GameObject* carObject = Child("Car", controls, false);
    car = carObject->AddComponent<CarControlPanel>();
    car->ControlsType = ControlsType::Car;
    // The wheel's parent stays off even when the car panel is shown, which lets a test tell a
    // stick that is enabled from one that is also active in the hierarchy.
    carStick = AddStick(Child("Wheel", Child("Left", carObject, false)));

    GameObject* tankObject = Child("Tank", controls, false);
    tank = tankObject->AddComponent<TankControlPanel>();
    tank->ControlsType = ControlsType::Tank;
    // Seconds before the get-out button appears; the tank test steps to both sides of this value.
    tank->GetInAnimationLength = 2;
    tankGetOut = Child("GetOutButton", tankObject, false);
    tank->GetOutButton = tankGetOut;
    tankPedals = tankObject->AddComponent<ControlButtonManager>();
    tank->ButtonManager = tankPedals;
    // The second axis gets a name of its own so that "Vertical" stays free for the pedals on the
    // same panel.
    tank->Joysticks = {AddStick(Child("TurnStick", tankObject), "Horizontal", "Unused")};

    for (auto [type, name] : {std::pair{ControlsType::Moto, "Moto"}, std::pair{ControlsType::Bike, "Bike"},
                              std::pair{ControlsType::Copter, "Copter"}, std::pair{ControlsType::Mech, "Mech"}}) {
      auto* p = Child(name, controls, false)->AddComponent<RecordingPanel>();
      p->ControlsType = type;
    }
    // A panel of its own kind, to see the hooks of a panel that is left.
    boat = Child("Boat", controls, false)->AddComponent<RecordingPanel>();
    boat->ControlsType = ControlsType::Boat;

    if (wire) {
      auto* menu = controls->AddComponent<MenuPanelManager>();
      // The first panel has to be known before the controls manager wakes, because its set-up
      // looks for the start panel here.
      menu->FirstOpen = ch;
      manager = controls->AddComponent<ControlsPanelManager>();
    }
    tw.world().ResumeActivation();
    // One frame lets the components finish starting before a test looks at them.
    tw.Frames(1);
  }

  VirtualInput& Registry() { return tw.world().GetSystem<VirtualInput>(); }
  // Needs a wired world, since it goes through manager without a null check.
  ControlsType Shown() const { return manager->ActivePanel()->ControlsType; }
};

}  // namespace

TEST(ControlPanels, SetUpListsEveryPanelButSubPanelsAndStartsOnTheMenuManagersFirstPanel) {
  PanelWorld w;
  EXPECT_EQ(w.Shown(), ControlsType::Character);
  EXPECT_EQ(w.manager->Panels().size(), 10u);  // the character, its two sub-panels' kinds, 7 vehicle kinds
  EXPECT_EQ(w.manager->GetControlPanel(ControlsType::Car), w.car->transform());
  EXPECT_EQ(&ControlsPanelManager::Instance(), w.manager);
  // The on-foot sticks feed the game; the flying ones and the car's are off.
  EXPECT_TRUE(w.Registry().AxisExists("Horizontal_R"));
  // Five sticks use this name, but only the on-foot one is active, so the axis comes from it.
  EXPECT_TRUE(w.Registry().AxisExists("Horizontal"));
  EXPECT_FALSE(w.flyMove->IsActiveAndEnabled());
  EXPECT_FALSE(w.carStick->IsActiveAndEnabled());
}

TEST(ControlPanels, VehicleKindsPickTheirPanelAndKindsWithoutOneChangeNothing) {
  PanelWorld w;
  struct Case {
    VehicleType vehicle;
    ControlsType shown;
  };
  // The rows run in order in one world, so a kind without a panel of its own is expected to keep
  // the panel of the row before. Boat keeps Car, although the scene has a boat panel, Any keeps
  // Moto and Plane keeps Tank.
  const Case cases[] = {
      {VehicleType::Car, ControlsType::Car},       {VehicleType::Boat, ControlsType::Car},
      {VehicleType::None, ControlsType::Car},      {VehicleType::Motorbike, ControlsType::Moto},
      {VehicleType::Any, ControlsType::Moto},      {VehicleType::Bicycle, ControlsType::Bike},
      {VehicleType::Tank, ControlsType::Tank},     {VehicleType::Plane, ControlsType::Tank},
      {VehicleType::Copter, ControlsType::Copter}, {VehicleType::Mech, ControlsType::Mech},
  };
  for (const auto& c : cases) {
    Controls::SetControlsByVehicle(c.vehicle);
    EXPECT_EQ(w.Shown(), c.shown) << static_cast<int>(c.vehicle);
    for (const auto& [type, panel] : w.manager->Panels()) {
      // The two sub-panels are left out because their own active flags follow the character's
      // current index, not the panel shown at the top level.
      if (type != ControlsType::OnFoot && type != ControlsType::OnFly) {
        EXPECT_EQ(panel->gameObject()->ActiveSelf(), type == c.shown) << static_cast<int>(type);
      }
    }
  }
}

TEST(ControlPanels, TheShownPanelsSticksFeedTheAxesAndAHiddenPanelLeavesThemAtZero) {
  PanelWorld w;
  w.footMove->value = 0.7f;
  // The stick writes its value in its frame step, so the axis reads 0.7 only after this frame.
  w.tw.Frames(1);
  EXPECT_FLOAT_EQ(Controls::GetAxis("Horizontal"), 0.7f);

  Controls::SetControlsByType(ControlsType::Car);
  // Read with no frame in between: the old axis is removed during the switch itself, and a name
  // without an axis reads as 0.
  EXPECT_EQ(Controls::GetAxis("Horizontal"), 0);  // the foot stick's axis went with its panel
  EXPECT_TRUE(w.carStick->Enabled());             // switched on, though its own parent is off
  EXPECT_FALSE(w.carStick->IsActiveAndEnabled());
  // Makes the wheel active in the hierarchy, which runs its OnEnable and registers the axis under
  // the name the foot stick gave up.
  w.carStick->gameObject()->transform()->Parent()->gameObject()->SetActive(true);
  w.carStick->value = -0.3f;
  w.tw.Frames(1);
  EXPECT_FLOAT_EQ(Controls::GetAxis("Horizontal"), -0.3f);
  EXPECT_FALSE(w.Registry().AxisExists("Horizontal_R"));

  Controls::SetControlsByType(ControlsType::Boat);
  EXPECT_FALSE(w.carStick->Enabled());
  EXPECT_EQ(Controls::GetAxis("Horizontal"), 0);

  Controls::SetControlsSubPanel(ControlsType::Character, 0);
  w.tw.Frames(1);
  // The foot stick kept its value of 0.7 while hidden, so after one frame its new axis shows it
  // again.
  EXPECT_FLOAT_EQ(Controls::GetAxis("Horizontal"), 0.7f);
  EXPECT_EQ(w.boat->closes, 1);
}

TEST(ControlPanels, ASubPanelSwitchOnTheShownPanelCyclesItsObjectWithoutItsHooks) {
  PanelWorld w;
  Controls::SetControlsByType(ControlsType::Boat);
  EXPECT_EQ(w.boat->opens, 1);
  // Asking for the panel already shown is a no-op for the hooks: opens stays at 1 and closes at 0.
  Controls::SetControlsByType(ControlsType::Boat);  // the shown one again
  EXPECT_EQ(w.boat->opens, 1);
  EXPECT_EQ(w.boat->closes, 0);
  EXPECT_TRUE(w.boat->gameObject()->ActiveSelf());

  Controls::SetControlsSubPanel(ControlsType::Character, 0);
  // Taken once the character is back on screen, so the rise by one below comes from the sub-panel
  // switch alone and not from the return from the boat.
  const int enables = w.characterEnables->enables;
  Controls::SetControlsSubPanel(ControlsType::Character, 1);
  EXPECT_EQ(w.characterEnables->enables, enables + 1);  // off and on again
  EXPECT_EQ(w.Shown(), ControlsType::Character);
  EXPECT_EQ(w.character->currentPanelIndex, 1);
  EXPECT_FALSE(w.onFoot->gameObject()->ActiveSelf());
  EXPECT_TRUE(w.flying->gameObject()->ActiveSelf());
  EXPECT_TRUE(w.flyMove->IsActiveAndEnabled());
  EXPECT_FALSE(w.footLook->Enabled());  // closed with its sub-panel
  EXPECT_FALSE(w.Registry().AxisExists("Horizontal_R"));

  // The current index again, or one past the end, or below zero, changes nothing inside.
  for (int index : {1, 2, -1}) {
    // Index 1 is current, 2 equals the size of the two-entry list and -1 lies below it. In each
    // case the flying sub-panel must stay on.
    Controls::SetControlsSubPanel(ControlsType::Character, index);
    EXPECT_EQ(w.character->currentPanelIndex, 1) << index;
    EXPECT_TRUE(w.flying->gameObject()->ActiveSelf()) << index;
  }
  // Going back to 0 must enable the look pad again as well as its object, because closing the
  // sub-panel had disabled the component.
  Controls::SetControlsSubPanel(ControlsType::Character, 0);
  EXPECT_TRUE(w.onFoot->gameObject()->ActiveSelf());
  EXPECT_TRUE(w.footLook->IsActiveAndEnabled());
  EXPECT_FALSE(w.flying->gameObject()->ActiveSelf());
}

TEST(ControlPanels, ATankPanelClosedBeforeItsDelayStillShowsItsGetOutButtonWhenTheDelayEnds) {
  PanelWorld w;
  Controls::SetControlsByVehicle(VehicleType::Tank);
  // This Instance is compared as a pointer, while those of the mech and helicopter panels return
  // references and throw when there is none.
  EXPECT_EQ(TankControlPanel::Instance(), w.tank);
  EXPECT_TRUE(w.tankPedals->IsActiveAndEnabled());
  EXPECT_TRUE(w.Registry().AxisExists("Vertical"));  // the pedals' axis
  w.tankPedals->SetAxis(1);
  // SetAxis writes straight to the axis, so no frame is needed before reading it.
  EXPECT_EQ(Controls::GetAxis("Vertical"), 1);
  // One of the two seconds has passed, so the button is still hidden.
  w.tw.Seconds(1);
  EXPECT_FALSE(w.tankGetOut->ActiveSelf());
  // Leaves the tank halfway through the delay. The pedals lose their axis at once, but the
  // countdown goes on.
  Controls::SetControlsSubPanel(ControlsType::Character, 0);
  EXPECT_FALSE(w.tankPedals->Enabled());
  EXPECT_EQ(Controls::GetAxis("Vertical"), 0);
  EXPECT_FALSE(w.tankGetOut->ActiveSelf());
  // The total is now 2.1 s, past the delay of 2. ActiveSelf reads the button's own flag, so it can
  // be true while the tank panel above it is off.
  w.tw.Seconds(1.1f);
  EXPECT_TRUE(w.tankGetOut->ActiveSelf());
}

TEST(ControlPanels, LookupFailuresAreReported) {
  {
    PanelWorld w;
    // No panel in this world has the Plane kind; the failed lookup must leave the shown panel as
    // it was.
    EXPECT_THROW(Controls::SetControlsByType(ControlsType::Plane), std::out_of_range);
    EXPECT_EQ(w.Shown(), ControlsType::Character);
    // A second panel of a kind already listed.
    Child("Car2", w.controls, false)->AddComponent<RecordingPanel>()->ControlsType = ControlsType::Car;
    // Car2 was added after the start-up pass, so set-up is run again by hand to meet the second
    // Car kind.
    EXPECT_THROW(w.manager->SetUpPanels(), std::invalid_argument);
    // The Mech and Copter objects of this world carry a RecordingPanel, so neither of these
    // classes has an instance to return.
    EXPECT_THROW(MechControlPanel::Instance(), NotInitializedError);
    EXPECT_THROW(HelicopterControlPanel::Instance(), NotInitializedError);
  }
  {
    // A bare world has no controls manager, so both static calls fail before any panel is looked
    // up.
    TestWorld tw;
    EXPECT_THROW(Controls::SetControlsByType(ControlsType::Car), MissingReferenceError);
    EXPECT_THROW(Controls::SetControlsSubPanel(ControlsType::Character, 1), MissingReferenceError);
  }
}

TEST(ControlPanels, AStartPanelThatCannotBeFoundIsWarnedAboutAndRefused) {
  PanelWorld w(false);
  auto* menu = w.controls->AddComponent<MenuPanelManager>();
  // Activation is no longer suspended, so the manager wakes inside AddComponent and the warning is
  // in the log without a frame.
  auto* self = w.controls->AddComponent<ControlsPanelManager>();  // its set-up fails: no first panel
  EXPECT_TRUE(w.tw.log().Contains(LogLevel::Warning, "ControlPanel or MenuPanelManager"));
  EXPECT_THROW(self->GetControlPanel(menu), std::invalid_argument);
  // A manager whose first panel leads back to itself is refused too, not followed for ever.
  menu->FirstOpen = w.controls;
  EXPECT_THROW(self->GetControlPanel(menu), std::invalid_argument);
  // Nested managers are followed to the panel.
  GameObject* holder = GameObject::Create("Holder");
  menu->FirstOpen = holder;
  // The chain now runs from menu to Holder, whose own manager points to the character, and the
  // lookup must return the panel at its end.
  holder->AddComponent<MenuPanelManager>()->FirstOpen = w.character->gameObject();
  EXPECT_EQ(self->GetControlPanel(menu), w.character);
}

TEST(ControlPanels, MechAndHelicopterPanelsRegisterWhenFirstShown) {
  TestWorld tw;
  GameObject* controls = GameObject::Create("Controls");
  auto* mechObject = Child("Mech", controls, false);
  auto* mech = mechObject->AddComponent<MechControlPanel>();
  mech->RotateLeft = Child("Left", mechObject, false);
  mech->RotateRight = Child("Right", mechObject, false);
  auto* heliObject = Child("Copter", controls, false);
  auto* heli = heliObject->AddComponent<HelicopterControlPanel>();
  auto* heliMove = AddStick(Child("Move", heliObject));
  heli->MoveJoystick = heliMove;
  // Created switched on, so the check after OnOpen shows that opening hides it.
  heli->GetOutButton = Child("GetOut", heliObject);
  EXPECT_THROW(MechControlPanel::Instance(), NotInitializedError);
  // Switching the objects on is enough to register both instances; no frame is stepped before they
  // are read.
  mechObject->SetActive(true);
  heliObject->SetActive(true);
  EXPECT_EQ(&MechControlPanel::Instance(), mech);
  EXPECT_EQ(&HelicopterControlPanel::Instance(), heli);

  mech->EnableToSideRotationButtons();
  EXPECT_TRUE(mech->RotateLeft->ActiveSelf());
  mech->OnClose();
  EXPECT_FALSE(mech->RotateRight->ActiveSelf());

  // The hooks are called directly because this world has no manager to open or close panels.
  heli->OnOpen();
  EXPECT_FALSE(heli->GetOutButton->ActiveSelf());
  EXPECT_TRUE(heliMove->Enabled());
  // Steps of 4.9 s and 0.2 s bring the total to 5.1 s, so the button must appear between those two
  // times.
  tw.Seconds(4.9f);
  EXPECT_FALSE(heli->GetOutButton->ActiveSelf());
  tw.Seconds(0.2f);
  EXPECT_TRUE(heli->GetOutButton->ActiveSelf());
  heli->OnClose();
  EXPECT_FALSE(heliMove->Enabled());
  EXPECT_FALSE(heli->GetOutButton->ActiveSelf());
}

// Presses and releases virtual buttons from its frame step, as a UI control does within a frame.
class Presser : public Component {
 public:
  std::vector<std::pair<bool, std::string>> next;  // (press, name) for the coming frame
  void Update() override {
    for (auto& [press, name] : next) {
      if (press)
        VirtualInput::Current()->PressButton(name);
      else
        VirtualInput::Current()->ReleaseButton(name);
    }
    // Each entry is sent once. A button that stays held is therefore held by VirtualInput and not
    // by repeated presses from here.
    next.clear();
  }
};

TEST(InputButton, AVirtualPressClicksEveryUiButtonOfThatNameOnceInTheFrameOfThePress) {
  TestWorld tw;
  auto* presser = GameObject::Create("Presser")->AddComponent<Presser>();
  int fire = 0, jump = 0;
  for (const char* name : {"Fire", "Fire", "Jump"}) {
    GameObject* go = GameObject::Create(std::string(name) + "Button");
    // The counters are captured by reference so that clicks reach the test, but name is copied
    // because the loop variable is gone by the time a click arrives.
    go->AddComponent<Button>()->onClick += [&, name] { ++(std::string(name) == "Fire" ? fire : jump); };
    go->AddComponent<InputButton>()->InputButtonName = name;
  }
  // Lets the new components start before the first press is sent.
  tw.Frames(1);
  presser->next = {{true, "Fire"}};
  tw.Frames(1);
  // One press, two buttons named "Fire", so two clicks.
  EXPECT_EQ(fire, 2);
  tw.Frames(3);  // still held: no more clicks
  EXPECT_EQ(fire, 2);
  EXPECT_EQ(jump, 0);
  // A release has to come between the presses, so the next one counts as new and brings the total
  // from 2 to 4.
  presser->next = {{false, "Fire"}};
  tw.Frames(1);
  presser->next = {{true, "Fire"}};
  tw.Frames(1);
  EXPECT_EQ(fire, 4);
  EXPECT_EQ(jump, 0);
}

TEST(ControlButtonManager, OwnsItsAxisOnlyWhileEnabled) {
  TestWorld tw;
  auto& registry = tw.world().GetSystem<VirtualInput>();
  auto* pedals = GameObject::Create("Pedals")->AddComponent<ControlButtonManager>();
  // The axis exists as soon as the component is added to an active object, with no frame stepped.
  EXPECT_TRUE(registry.AxisExists("Vertical"));
  pedals->SetAxis(-1);
  EXPECT_EQ(Controls::GetAxis("Vertical"), -1);
  pedals->SetEnabled(false);
  EXPECT_FALSE(registry.AxisExists("Vertical"));
  EXPECT_EQ(Controls::GetAxis("Vertical"), 0);
  // A second owner of the name is refused and, switched off, leaves the first one's axis alone.
  pedals->SetEnabled(true);
  auto* other = GameObject::Create("Other")->AddComponent<ControlButtonManager>();
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "already registered"));
  // The refused component must not remove the axis by name when it is disabled, because the name
  // belongs to the first one.
  other->SetEnabled(false);
  EXPECT_TRUE(registry.AxisExists("Vertical"));
}
