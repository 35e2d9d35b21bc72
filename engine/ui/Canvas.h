#pragma once
// Canvases: the roots of UI trees, drawn over the screen. A root canvas (one with no canvas above it)
// covers the whole screen: its rect is the screen size divided by the scale factor, placed so that
// world units below it are screen pixels. A canvas group fades, locks or lets raycasts through a
// whole subtree.
#include <cstdint>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

class CanvasScaler;

class Canvas : public Component {
 public:
  // Among root canvases, a higher order is drawn and hit first; ties go to the later canvas.
  int sortingOrder = 0;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  RectTransform* rectTransform() const { return RectTransformOf(this); }
  bool IsRootCanvas() const;
  Canvas* RootCanvas() const;
  // From a CanvasScaler on the root canvas's object, or 1.
  float ScaleFactor() const;

  // Fits the root to the screen, runs content-size fitters and layout groups, and brings every rect
  // of the tree in step with its Transform. Called before hit tests and in the render phase.
  void UpdateLayout();
  // UpdateLayout on every enabled root canvas of the current world.
  static void ForceUpdateCanvases();

 private:
  void FitToScreen();
};

class CanvasScaler : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1;
  Vector2 referenceResolution{800, 600};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0;  // 0 matches the width, 1 the height, between blends on a log scale

  float ComputeScaleFactor(Vector2 screen) const;
};

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // The groups from an object up: whether raycasts may hit it, whether its controls may be used,
  // and the product of the alphas. Disabled groups count for nothing.
  static bool AllowsRaycasts(const GameObject* go);
  static bool AllowsInteraction(const GameObject* go);
  static float GroupAlpha(const GameObject* go);
};

// The enabled canvases of a world, brought up to date in the render phase.
class CanvasSystem : public WorldSystem {
 public:
  explicit CanvasSystem(World&) {}
  void Add(Canvas* c);
  void Remove(Canvas* c);
  // Enabled root canvases, lowest sorting order first.
  std::vector<Canvas*> RootCanvases() const;
  void Render() override;

 private:
  std::vector<Ref<Canvas>> canvases_;
};

}  // namespace Engine
