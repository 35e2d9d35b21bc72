/*
 * Static entry points between gameplay and the on-screen controls. Reads go to whichever virtual
 * input registry is current at the moment of the call, so nothing is cached here and a missing
 * registry reads as neutral input. Panel requests run the other way: a vehicle kind is mapped to a
 * panel kind, which is handed to the scene's ControlsPanelManager.
 */
#include "game/ui/controls/Controls.h"

#include "engine/input/VirtualInput.h"
#include "game/ui/controls/ControlsPanelManager.h"

namespace Game::UI {

using Engine::VirtualInput;
using Vehicle::VehicleType;

float Controls::GetAxis(std::string_view name) {
  VirtualInput* registry = VirtualInput::Current();
  return registry ? registry->GetAxis(name) : 0.0f;
}

bool Controls::GetButton(std::string_view name) {
  VirtualInput* registry = VirtualInput::Current();
  return registry && registry->GetButton(name);
}

bool Controls::GetButtonDown(std::string_view name) {
  VirtualInput* registry = VirtualInput::Current();
  return registry && registry->GetButtonDown(name);
}

bool Controls::GetButtonUp(std::string_view name) {
  VirtualInput* registry = VirtualInput::Current();
  return registry && registry->GetButtonUp(name);
}

// Car, for example, gives ControlsType::Car, while Boat falls to the default and gives nullopt,
// which SetControlsByVehicle takes as leaving the shown panel alone.
std::optional<ControlsType> Controls::ControlsOfVehicle(VehicleType type) {
  switch (type) {
    case VehicleType::Car:
      return ControlsType::Car;
    case VehicleType::Motorbike:
      return ControlsType::Moto;
    case VehicleType::Bicycle:
      return ControlsType::Bike;
    case VehicleType::Tank:
      return ControlsType::Tank;
    case VehicleType::Copter:
      return ControlsType::Copter;
    case VehicleType::Mech:
      return ControlsType::Mech;
    default:
      return std::nullopt;
  }
}

void Controls::SetControlsByVehicle(VehicleType type) {
  if (auto controls = ControlsOfVehicle(type)) SetControlsByType(*controls);
}

void Controls::SetControlsByType(ControlsType type) { ControlsPanelManager::Instance().SwitchPanel(type); }

void Controls::SetControlsSubPanel(ControlsType type, int index) {
  ControlsPanelManager::Instance().SwitchSubPanel(type, index);
}

// Swallows just the error Instance() throws when the scene has no manager; the std::out_of_range
// for a type without a panel still reaches the caller.
void Controls::SetControlsByTypeIfPresent(ControlsType type) {
  try {
    SetControlsByType(type);
  } catch (const Engine::MissingReferenceError&) {}
}

void Controls::SetControlsSubPanelIfPresent(ControlsType type, int index) {
  try {
    SetControlsSubPanel(type, index);
  } catch (const Engine::MissingReferenceError&) {}
}

}  // namespace Game::UI
