#pragma once
// A minimal on-screen stick for the demo scenes: while a finger holds it, it writes the finger's
// offset from its centre, as a fraction of its range, to two named virtual axes; with `useKeys`,
// W, A, S and D push it while no finger does. It owns the axes while enabled, so the panel that
// carries it decides whether it feeds the game.
#include <memory>
#include <string>

#include "engine/input/VirtualInput.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/controls/StickControl.h"

namespace Content {

class DemoStick : public Engine::Component,
                  public Game::UI::IStickControl,
                  public Engine::IPointerDownHandler,
                  public Engine::IInitializePotentialDragHandler,
                  public Engine::IDragHandler,
                  public Engine::IPointerUpHandler,
                  public Engine::IEndDragHandler {
 public:
  std::string horizontalAxisName = "Horizontal";
  std::string verticalAxisName = "Vertical";
  bool useX = true, useY = true;
  bool useKeys = false;
  float movementRange = 100;                 // canvas units from the centre to full scale
  Engine::Ref<Engine::RectTransform> thumb;  // drawn under the finger, optional

  Engine::Vector2 Value() const { return value_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnPointerDown(Engine::PointerEventData& data) override;
  void OnInitializePotentialDrag(Engine::PointerEventData& data) override;
  void OnDrag(Engine::PointerEventData& data) override;
  void OnPointerUp(Engine::PointerEventData& data) override;
  void OnEndDrag(Engine::PointerEventData& data) override;

 private:
  void Follow(Engine::Vector2 screenPoint);
  void Write(Engine::Vector2 value);

  std::shared_ptr<Engine::VirtualAxis> horizontal_, vertical_;
  Engine::Vector2 value_;
  bool held_ = false;
  bool keysWrote_ = false;
};

}  // namespace Content
