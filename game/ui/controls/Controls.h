#pragma once
// How gameplay reads the on-screen controls, and how it chooses which panel of them is shown.
// Controls write named virtual axes and buttons (engine/input/VirtualInput.h); gameplay reads them
// here by name:
//
//   "Horizontal", "Vertical"       move stick; the drivable vehicles
//   "Horizontal_R", "Vertical_R"   look pad; the fly and vehicle cameras
//   "Mouse X", "Mouse Y"           look while the pointer is locked
//   "Lean", "Vertical_Heli", "Radio", "MapZoom"
//   "Reset", "Aim", "Fire", "Crouch", "Walk", "Jump", "Sprint", "Jab", "Cross", "ShootRope",
//   "Fly", "Action"                held buttons the input preset reads
//   "Fire2", "TurnRight", "TurnLeft", "SuperKick"
#include <optional>
#include <string_view>

#include "engine/core/Component.h"
#include "game/ui/controls/ControlsType.h"
#include "game/vehicles/VehicleType.h"

namespace Game::UI {

class Controls : public Engine::Component {
 public:
  // A name with nothing registered reads 0 or false.
  static float GetAxis(std::string_view name);
  static bool GetButton(std::string_view name);
  static bool GetButtonDown(std::string_view name);
  static bool GetButtonUp(std::string_view name);

  // The panel of a vehicle kind; kinds without one (None, Any, Boat, Plane) change nothing.
  static void SetControlsByVehicle(Vehicle::VehicleType type);
  static void SetControlsByType(ControlsType type);
  static void SetControlsSubPanel(ControlsType type, int index);
  // The same, doing nothing in a scene without on-screen controls (a tool, a test).
  static void SetControlsByTypeIfPresent(ControlsType type);
  static void SetControlsSubPanelIfPresent(ControlsType type, int index);

  // The panel kind of a vehicle kind, or nothing.
  static std::optional<ControlsType> ControlsOfVehicle(Vehicle::VehicleType type);
};

}  // namespace Game::UI
