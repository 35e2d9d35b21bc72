#pragma once
// The vehicle panels. The tank, mech and helicopter panels are single instances that register when
// their objects first wake; the vehicles take their reload indicators from them.
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/ui/Graphic.h"
#include "game/ui/controls/ControlPanel.h"
#include "game/ui/hud/ControlButtonManager.h"

namespace Game::UI {

// Switches every stick and pad (IStickControl) among its children, inactive ones too.
class CarControlPanel : public ControlPanel {
 public:
  void OnOpen() override;
  void OnClose() override;

 private:
  void SwitchSticks(bool on);
};

// Sticks, a pedal axis and a get-out button that shows once the get-in animation has played. A
// close does not call off a pending show.
class BikeControlPanel : public ControlPanel {
 public:
  std::vector<Engine::Ref<Engine::Component>> Joysticks;
  Engine::Ref<ControlButtonManager> ButtonManager;
  Engine::Ref<Engine::GameObject> GetOutButton;
  float GetInAnimationLength = 1;

  void OnOpen() override;
  void OnClose() override;
  void DefferedGetOutButtonActivate();
};

class TankControlPanel : public BikeControlPanel {
 public:
  Engine::Ref<Engine::Image> ReloadIndicator;

  // Whatever is registered, or null.
  static TankControlPanel* Instance();
  void Awake() override;
  void OnDestroy() override;
};

class MechControlPanel : public ControlPanel {
 public:
  Engine::Ref<Engine::Component> AimJoystick;
  Engine::Ref<Engine::Component> RotatePad;
  Engine::Ref<Engine::Component> MoveJoystick;
  Engine::Ref<Engine::Image> ReloadIndicator;
  Engine::Ref<Engine::GameObject> GetOutButton;
  Engine::Ref<Engine::GameObject> RotateRight;
  Engine::Ref<Engine::GameObject> RotateLeft;
  bool isBigFoot = false;
  float GetInAnimationLength = 1;

  // NotInitializedError "MechControlPanel is not initialized" when none is registered.
  static MechControlPanel& Instance();
  void Awake() override;
  void OnDestroy() override;
  void OnOpen() override;
  void OnClose() override;
  void DefferedGetOutButtonActivate();
  // The big-foot mech turns on the spot with these.
  void EnableToSideRotationButtons();
};

class HelicopterControlPanel : public ControlPanel {
 public:
  static constexpr float kGetOutDelay = 5;

  Engine::Ref<Engine::Component> AimJoystick;
  Engine::Ref<Engine::Component> RotatePad;
  Engine::Ref<Engine::Component> MoveJoystick;
  Engine::Ref<Engine::Image> ReloadIndicator;
  Engine::Ref<Engine::GameObject> GetOutButton;

  // NotInitializedError "HelicopterControlPanel is not initialized" when none is registered.
  static HelicopterControlPanel& Instance();
  void Awake() override;
  void OnDestroy() override;
  void OnOpen() override;
  void OnClose() override;
  void DefferedGetOutButtonActivate();
  void SetComponentActiveStatus(bool status);
};

}  // namespace Game::UI
