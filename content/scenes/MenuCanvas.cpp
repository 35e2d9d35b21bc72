/*
 * Builds the menu's one button as nested rects: the screen canvas, the button's image on it, and a
 * label stretched over the button. The click itself is handled by MenuPlayButton.
 */
#include "content/scenes/MenuCanvas.h"
#include "content/scenes/ScreenCanvas.h"

#include "content/scenes/MenuPlayButton.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace Content {

using namespace Engine;

namespace {

constexpr Vector2 kPlayButtonSize{320, 120};

}  // namespace

void BuildMenuCanvas() {
  RectTransform* canvasRect = CreateScreenCanvas("MenuCanvas");

  RectTransform* play = RectTransform::Create("PlayButton", canvasRect);
  play->SetSizeDelta(kPlayButtonSize);
  play->gameObject()->AddComponent<Image>()->color = Color(0.95f, 0.65f, 0.1f, 1);
  play->gameObject()->AddComponent<Button>();
  // Added after the Button, because its Awake looks for one on the same object to subscribe to.
  play->gameObject()->AddComponent<MenuPlayButton>();

  RectTransform* labelRect = RectTransform::Create("Label", play);
  labelRect->Stretch();
  auto* label = labelRect->gameObject()->AddComponent<Text>();
  label->text = "Play";
  label->fontSize = 48;
  label->alignment = TextAnchor::MiddleCenter;
  // The label covers the whole button, so it is kept out of raycasts.
  label->raycastTarget = false;
}

}  // namespace Content
