#pragma once
// The simulated ads on screen: one canvas above every scene that lives for the whole run, with a
// bar per banner, a 300 x 250 box per MREC, the full-screen ad (format, placement, countdown, then
// a close button) and the alert box. It mirrors the simulation at the start of each frame.
#include <functional>
#include <map>
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"

namespace Engine {
class GameObject;
class RectTransform;
class Text;
}  // namespace Engine

namespace Engine::Vendor {

class AdSimulation;

// A tap on an ad or its buttons, handed to the simulation.
class AdTapTarget : public Component, public IPointerClickHandler {
 public:
  std::function<void()> onTap;
  void OnPointerClick(PointerEventData&) override {
    if (onTap) onTap();
  }
};

class AdOverlay {
 public:
  explicit AdOverlay(AdSimulation& simulation);
  void Sync();

 private:
  struct View {
    Ref<GameObject> root;
    Ref<Text> label;
  };
  void Build();
  View& ViewFor(const std::string& unitId);

  AdSimulation& sim_;
  Ref<GameObject> canvas_;
  Ref<GameObject> fullScreen_;
  Ref<Text> title_, placement_, countdown_;
  Ref<GameObject> closeButton_;
  Ref<GameObject> alert_;
  Ref<Text> alertTitle_, alertMessage_, alertButton_;
  std::map<std::string, View> views_;
};

}  // namespace Engine::Vendor
