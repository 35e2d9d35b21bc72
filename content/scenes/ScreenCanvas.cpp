/*
 * Puts the canvas, its scaler and its raycaster on one object and returns that object's rect for
 * widgets to hang from.
 */
#include "content/scenes/ScreenCanvas.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace Content {

using namespace Engine;

RectTransform* CreateScreenCanvas(std::string name, Transform* parent) {
  RectTransform* rect = RectTransform::Create(std::move(name), parent);
  GameObject* canvas = rect->gameObject();
  canvas->AddComponent<Canvas>();
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = kReferenceResolution;
  // Weighs width and height equally, so a screen of another shape than 1280 x 720 favours neither.
  scaler->matchWidthOrHeight = 0.5f;
  canvas->AddComponent<GraphicRaycaster>();
  return rect;
}

}  // namespace Content
