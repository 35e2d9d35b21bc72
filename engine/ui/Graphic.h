#pragma once
// Things drawn on a canvas: images and texts. A graphic with raycastTarget set is what the event
// system's ray cast can hit; its place in the canvas tree (later siblings and children on top) is
// its depth.
#include <memory>
#include <string>

#include "engine/core/Forward.h"
#include "engine/core/math/Geometry.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

class Canvas;

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  // A multiplier kept apart from the colour, for toggles' check marks and cross fades.
  float rendererAlpha = 1;

  void Awake() override;

  RectTransform* rectTransform() const { return RectTransformOf(this); }
  // The nearest canvas at or above this object.
  Canvas* canvas() const;
  // Whether the screen point lies on this graphic. Activity, raycastTarget and canvas groups are the
  // raycaster's business.
  virtual bool Raycast(Vector2 screenPoint);
  // Colour alpha times the renderer alpha times the canvas groups' alphas.
  float EffectiveAlpha() const;
  // The size the graphic would like, for layout groups and content-size fitters.
  virtual Vector2 PreferredSize() const { return {}; }
};

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

  std::shared_ptr<Sprite> sprite;  // the render module's sprites: a rectangle of a texture
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  float FillAmount() const { return fillAmount_; }
  // Clamped to [0, 1].
  void SetFillAmount(float amount);
  // Sizes the rect to the sprite's rectangle in pixels (anchors drawn together); nothing without a
  // sprite.
  void SetNativeSize();
  // The part of the rect the picture covers, in the rect's space: all of it, or with preserveAspect
  // the largest box of the sprite's aspect, placed in the spare room by the pivot.
  Rect DrawingRect() const;
  Vector2 PreferredSize() const override;

 private:
  float fillAmount_ = 1;
};

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class Text : public Graphic {
 public:
  std::string text;
  std::string font;
  int fontSize = 14;
  float lineSpacing = 1;
  TextAnchor alignment = TextAnchor::UpperLeft;

  Text() { color = Color(0.196f, 0.196f, 0.196f, 1); }
  // Measured with the interface font (Font::Default), as the desktop renderer draws it; estimated
  // from character counts (0.55 em a character, 1.15 em a line) only when the font is missing.
  Vector2 PreferredSize() const override;
};

}  // namespace Engine
