#pragma once
// Automatic layout, as far as the game's panels need it: rows, columns and grids of children, sizes
// that fit content, and per-child overrides. Canvases run layout in UpdateLayout: content-size
// fitters first (children before parents), then layout groups from the top down. A group places its
// active children by anchoring them at its top-left corner and setting their anchored position and,
// where it controls it, their size.
#include "engine/core/Forward.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
  float Horizontal() const { return left + right; }
  float Vertical() const { return top + bottom; }
};

// Overrides the sizes layout reads for its object; -1 leaves a value to the object's content.
class LayoutElement : public Component {
 public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
};

class LayoutGroup : public Component {
 public:
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  RectTransform* rectTransform() const { return RectTransformOf(this); }
  // Places the children; the canvas calls it during layout.
  virtual void SetLayout() = 0;
  virtual Vector2 PreferredSize() const = 0;
  virtual Vector2 MinSize() const { return {padding.Horizontal(), padding.Vertical()}; }

 protected:
  std::vector<RectTransform*> LayoutChildren() const;
  // Anchors the child at the group's top-left and places it along one axis (and sizes it when
  // size >= 0). pos is measured from the left or from the top.
  static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size = -1);
  float AlignmentFraction(int axis) const;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childControlWidth = false, childControlHeight = false;
  bool childForceExpandWidth = true, childForceExpandHeight = true;

  void SetLayout() override;
  Vector2 PreferredSize() const override;
  Vector2 MinSize() const override;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

 private:
  // The run's size when each controlled child takes the size `measure` gives it: the sum along the
  // run, the largest across it.
  Vector2 RunSize(Vector2 (*measure)(const RectTransform*)) const;
  bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Cells of one size, filled left to right and top to bottom.
class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
  Vector2 cellSize{100, 100};
  Vector2 spacing;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  void SetLayout() override;
  Vector2 PreferredSize() const override;

 private:
  int Columns(int count, float width) const;
};

// Sizes its own rect to its content's minimum or preferred size.
class ContentSizeFitter : public Component {
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  void Fit();
};

// What layout reads for an object: its LayoutElement where set, else the largest of its layout
// group's and graphics' sizes.
class LayoutUtility {
 public:
  static Vector2 PreferredSize(const RectTransform* rect);
  static Vector2 MinSize(const RectTransform* rect);
  static Vector2 FlexibleSize(const RectTransform* rect);
};

}  // namespace Engine
