/*
 * Open and close behaviour of the vehicle control panels, run by the panel manager's hooks.
 * Opening enables the sticks and pads, and in the panels with a get-out button schedules that
 * button to appear after a delay; closing turns the controls off and hides the button. The tank
 * panel reuses the bike's behaviour and adds registration, and the mech and helicopter panels
 * register themselves in the same way.
 */
#include "game/ui/controls/VehiclePanels.h"

#include "game/ui/controls/StickControl.h"

namespace Game::UI {

using namespace Engine;

namespace {

using TankRegistry = SceneSingleton<TankControlPanel>;
using MechRegistry = SceneSingleton<MechControlPanel>;
using HelicopterRegistry = SceneSingleton<HelicopterControlPanel>;

// Name given to Invoke for the delayed show in the panels below; the lambda passed along with it
// does the work.
constexpr const char* kShowGetOut = "DefferedGetOutButtonActivate";

}  // namespace

// ---- car

void CarControlPanel::SwitchSticks(bool on) {
  // IStickControl is not itself a Component, so the cast crosses over to the component side of the
  // same object to reach SetEnabled.
  for (IStickControl* stick : GetComponentsInChildren<IStickControl>(true))
    if (auto* c = dynamic_cast<Component*>(stick)) c->SetEnabled(on);
}

void CarControlPanel::OnOpen() { SwitchSticks(true); }
void CarControlPanel::OnClose() { SwitchSticks(false); }

// ---- bike and tank

void BikeControlPanel::OnOpen() {
  for (const auto& stick : Joysticks) Switch(stick, true);
  if (ButtonManager) ButtonManager->SetEnabled(true);
  Invoke(kShowGetOut, GetInAnimationLength, [this] { DefferedGetOutButtonActivate(); });
}

void BikeControlPanel::OnClose() {
  for (const auto& stick : Joysticks) Switch(stick, false);
  if (ButtonManager) ButtonManager->SetEnabled(false);
  Show(GetOutButton, false);
}

void BikeControlPanel::DefferedGetOutButtonActivate() { Show(GetOutButton, true); }

// Find may give null, so callers must check; the mech and helicopter versions use Require and
// throw instead.
TankControlPanel* TankControlPanel::Instance() { return TankRegistry::Find(); }
void TankControlPanel::Awake() { TankRegistry::Register(this); }
void TankControlPanel::OnDestroy() { TankRegistry::Unregister(this); }

// ---- mech

MechControlPanel& MechControlPanel::Instance() { return MechRegistry::Require("MechControlPanel is not initialized"); }
void MechControlPanel::Awake() { MechRegistry::Register(this); }
void MechControlPanel::OnDestroy() { MechRegistry::Unregister(this); }

// The aim stick starts off, leaving the rotate pad and move stick as the opening set.
void MechControlPanel::OnOpen() {
  Switch(AimJoystick, false);
  Switch(RotatePad, true);
  Switch(MoveJoystick, true);
  Invoke(kShowGetOut, GetInAnimationLength, [this] { DefferedGetOutButtonActivate(); });
}

// Also hides the two turn buttons. OnOpen does not bring them back, so EnableToSideRotationButtons
// has to be called again after a reopen.
void MechControlPanel::OnClose() {
  Switch(AimJoystick, false);
  Switch(RotatePad, false);
  Switch(MoveJoystick, false);
  Show(GetOutButton, false);
  Show(RotateLeft, false);
  Show(RotateRight, false);
}

void MechControlPanel::DefferedGetOutButtonActivate() { Show(GetOutButton, true); }

void MechControlPanel::EnableToSideRotationButtons() {
  Show(RotateLeft, true);
  Show(RotateRight, true);
}

// ---- helicopter

HelicopterControlPanel& HelicopterControlPanel::Instance() {
  return HelicopterRegistry::Require("HelicopterControlPanel is not initialized");
}
void HelicopterControlPanel::Awake() { HelicopterRegistry::Register(this); }
void HelicopterControlPanel::OnDestroy() { HelicopterRegistry::Unregister(this); }

// The status call hides the get-out button as well, so it must come before the delayed show: the
// button stays hidden until kGetOutDelay, 5 seconds, has passed.
void HelicopterControlPanel::OnOpen() {
  SetComponentActiveStatus(true);
  Invoke(kShowGetOut, kGetOutDelay, [this] { DefferedGetOutButtonActivate(); });
}

void HelicopterControlPanel::OnClose() { SetComponentActiveStatus(false); }

void HelicopterControlPanel::DefferedGetOutButtonActivate() { Show(GetOutButton, true); }

// The status drives just the rotate pad and move stick; the aim stick and get-out button go off
// for either value.
void HelicopterControlPanel::SetComponentActiveStatus(bool status) {
  Switch(AimJoystick, false);
  Show(GetOutButton, false);
  Switch(RotatePad, status);
  Switch(MoveJoystick, status);
}

}  // namespace Game::UI
