/*
 * Measures UI objects and places children in rows, columns and grids. RunLayout walks the tree
 * twice: first fitters size rects from their content, then groups position children inside the
 * rects they now have. LayoutUtility and the groups call each other recursively, because a group's
 * size comes from its children, which may hold groups themselves. Measurements are not cached, so
 * the order of the walks decides which sizes are read.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"

namespace Engine {
namespace {

LayoutElement* ElementOf(const GameObject* go) {
  for (auto* e : go->GetComponents<LayoutElement>())
    if (e->Enabled()) return e;
  return nullptr;
}

LayoutGroup* GroupOf(const GameObject* go) {
  for (auto* g : go->GetComponents<LayoutGroup>())
    if (g->Enabled()) return g;
  return nullptr;
}

// Zero counts as a set override; a negative value falls through to the content.
float Pick(float over, float fallback) { return over >= 0 ? over : fallback; }

}  // namespace

// ---- sizes --------------------------------------------------------------------------------------

Vector2 LayoutUtility::MinSize(const RectTransform* rect) {
  const GameObject* go = rect->gameObject();
  Vector2 fromContent;
  if (LayoutGroup* g = GroupOf(go)) fromContent = g->MinSize();
  LayoutElement* e = ElementOf(go);
  return {Pick(e ? e->minWidth : -1, fromContent.x), Pick(e ? e->minHeight : -1, fromContent.y)};
}

Vector2 LayoutUtility::PreferredSize(const RectTransform* rect) {
  const GameObject* go = rect->gameObject();
  Vector2 fromContent;
  if (LayoutGroup* g = GroupOf(go)) fromContent = g->PreferredSize();
  for (auto* graphic : go->GetComponents<Graphic>())
    if (graphic->Enabled()) {
      Vector2 p = graphic->PreferredSize();
      fromContent = {std::max(fromContent.x, p.x), std::max(fromContent.y, p.y)};
    }
  LayoutElement* e = ElementOf(go);
  // The minimum is a floor even under an explicit preference: minWidth 80 with preferredWidth 50
  // gives 80.
  Vector2 min = MinSize(rect);
  return {std::max(min.x, Pick(e ? e->preferredWidth : -1, fromContent.x)),
          std::max(min.y, Pick(e ? e->preferredHeight : -1, fromContent.y))};
}

// Comes from the LayoutElement alone, whose default of -1 becomes 0, so a child stretches only by
// its own setting or the group's force-expand.
Vector2 LayoutUtility::FlexibleSize(const RectTransform* rect) {
  LayoutElement* e = ElementOf(rect->gameObject());
  return {e ? std::max(0.0f, e->flexibleWidth) : 0.0f, e ? std::max(0.0f, e->flexibleHeight) : 0.0f};
}

// ---- groups -------------------------------------------------------------------------------------

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
  std::vector<RectTransform*> out;
  Transform* t = transform();
  for (int i = 0; i < t->ChildCount(); ++i) {
    GameObject* go = t->GetChild(i)->gameObject();
    if (!go->ActiveInHierarchy()) continue;
    auto* rt = go->GetComponent<RectTransform>();
    if (!rt) continue;
    if (LayoutElement* e = ElementOf(go); e && e->ignoreLayout) continue;
    out.push_back(rt);
  }
  return out;
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
  // With both anchors on one point the parent's size drops out of the child's, so sizeDelta equals
  // the size and can be written directly below.
  if (!(child->AnchorMin() == Vector2{0, 1}) || !(child->AnchorMax() == Vector2{0, 1}))
    child->SetAnchors({0, 1}, {0, 1});
  if (size >= 0) {
    Vector2 sd = child->SizeDelta();
    if (sd[axis] != size) {
      sd[axis] = size;
      child->SetSizeDelta(sd);
    }
  }
  float s = child->Size()[axis];
  Vector2 pivot = child->Pivot();
  Vector2 ap = child->AnchoredPosition();
  // The anchored position locates the pivot and y grows upward, so distances from the top are
  // negated: pos 10, size 40 and pivot 0.5 give x 30 or y -30.
  ap[axis] = axis == 0 ? pos + s * pivot.x : -pos - s * (1 - pivot.y);
  child->SetAnchoredPosition(ap);
}

float LayoutGroup::AlignmentFraction(int axis) const {
  // Reads the enum value as a 3 by 3 grid: 5 is column 2, row 1, giving 1 across and 0.5 down.
  int i = static_cast<int>(childAlignment);
  return axis == 0 ? static_cast<float>(i % 3) * 0.5f : static_cast<float>(i / 3) * 0.5f;
}

void HorizontalOrVerticalLayoutGroup::SetLayout() {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  auto children = LayoutChildren();
  if (children.empty()) return;
  const int main = vertical_ ? 1 : 0, cross = 1 - main;
  const bool controlMain = main == 0 ? childControlWidth : childControlHeight;
  const bool controlCross = cross == 0 ? childControlWidth : childControlHeight;
  const bool expandMain = main == 0 ? childForceExpandWidth : childForceExpandHeight;
  const bool expandCross = cross == 0 ? childForceExpandWidth : childForceExpandHeight;
  const float padMainStart = main == 0 ? padding.left : padding.top;
  const float padCrossStart = cross == 0 ? padding.left : padding.top;
  const Vector2 size = rt->Size();
  const float availMain = size[main] - (main == 0 ? padding.Horizontal() : padding.Vertical());
  const float availCross = size[cross] - (cross == 0 ? padding.Horizontal() : padding.Vertical());

  std::vector<float> sizes, flex;
  float total = spacing * static_cast<float>(children.size() - 1), flexSum = 0;
  for (RectTransform* c : children) {
    float s = controlMain ? LayoutUtility::PreferredSize(c)[main] : c->Size()[main];
    float f = LayoutUtility::FlexibleSize(c)[main];
    if (expandMain) f = std::max(f, 1.0f);
    sizes.push_back(s);
    flex.push_back(f);
    total += s;
    flexSum += f;
  }
  // Spare room goes to the children that stretch, or (when sizes are not controlled) widens their
  // slots; whatever is left moves the run by the alignment.
  float spare = std::max(0.0f, availMain - total);
  float slotExtra = 0;
  if (spare > 0 && flexSum > 0) {
    if (controlMain) {
      // With 300 of room, preferred sizes 100 and 50 and spacing 10, 140 is spare; equal shares
      // make the children 170 and 120.
      for (std::size_t i = 0; i < sizes.size(); ++i) sizes[i] += spare * flex[i] / flexSum;
    } else if (expandMain) {
      // The children keep their size and their slots grow: two 50-wide children in 300 without
      // spacing get slots of 150.
      slotExtra = spare / static_cast<float>(children.size());
    }
    // Room already handed out must not also shift the run; if nothing took it, it stays for the
    // alignment offset.
    spare = slotExtra > 0 || controlMain ? 0 : spare;
  }
  float pos = padMainStart + spare * AlignmentFraction(main);
  for (std::size_t i = 0; i < children.size(); ++i) {
    RectTransform* c = children[i];
    // The child is aligned within its widened slot, and -1 leaves an uncontrolled size alone.
    SetChildAlongAxis(c, main, pos + slotExtra * AlignmentFraction(main), controlMain ? sizes[i] : -1);
    pos += sizes[i] + slotExtra + spacing;

    float crossSize = c->Size()[cross];
    if (controlCross) {
      float minC = LayoutUtility::MinSize(c)[cross];
      bool stretch = expandCross || LayoutUtility::FlexibleSize(c)[cross] > 0;
      // The minimum beats the available room: without stretching, minimum 30 and preferred 80 give
      // 60 in a room of 60, but 30 in a room of 20. Force-expand across the run matters only when
      // that size is controlled.
      crossSize = stretch ? std::max(minC, availCross)
                          : std::max(minC, std::min(LayoutUtility::PreferredSize(c)[cross], availCross));
    }
    float crossPos = padCrossStart + (availCross - crossSize) * AlignmentFraction(cross);
    SetChildAlongAxis(c, cross, crossPos, controlCross ? crossSize : -1);
  }
}

Vector2 HorizontalOrVerticalLayoutGroup::PreferredSize() const { return RunSize(&LayoutUtility::PreferredSize); }

Vector2 HorizontalOrVerticalLayoutGroup::MinSize() const { return RunSize(&LayoutUtility::MinSize); }

Vector2 HorizontalOrVerticalLayoutGroup::RunSize(Vector2 (*measure)(const RectTransform*)) const {
  const int main = vertical_ ? 1 : 0, cross = 1 - main;
  const bool controlMain = main == 0 ? childControlWidth : childControlHeight;
  const bool controlCross = cross == 0 ? childControlWidth : childControlHeight;
  auto children = LayoutChildren();
  Vector2 out{padding.Horizontal(), padding.Vertical()};
  float sum = 0, largest = 0;
  for (RectTransform* c : children) {
    Vector2 m = measure(c), now = c->Size();
    // An uncontrolled child counts at its current size, because SetLayout won't change it. Its own
    // fitter must therefore have run before the parent is measured.
    sum += controlMain ? m[main] : now[main];
    largest = std::max(largest, controlCross ? m[cross] : now[cross]);
  }
  // The check matters because size() - 1 is unsigned and would wrap around for an empty list.
  if (!children.empty()) sum += spacing * static_cast<float>(children.size() - 1);
  out[main] += sum;
  out[cross] += largest;
  return out;
}

int GridLayoutGroup::Columns(int count, float width) const {
  switch (constraint) {
    case Constraint::FixedColumnCount:
      return std::max(1, constraintCount);
    case Constraint::FixedRowCount: {
      int rows = std::max(1, constraintCount);
      // Rounds up, so 7 cells in 3 rows get 3 columns.
      return std::max(1, (count + rows - 1) / rows);
    }
    case Constraint::Flexible:
      break;
  }
  float step = cellSize.x + spacing.x;
  // Also avoids dividing by zero; all cells then go in one row.
  if (step <= 0) return std::max(1, count);
  // n columns have n - 1 gaps, so adding one spacing makes the division come out even: a width of
  // 320 with cells of 100 and gaps of 10 gives 330 / 110 = 3. The small addend keeps float
  // rounding from losing a column that just fits.
  return std::max(1, static_cast<int>(std::floor((width - padding.Horizontal() + spacing.x + 0.001f) / step)));
}

void GridLayoutGroup::SetLayout() {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  auto children = LayoutChildren();
  if (children.empty()) return;
  const int n = static_cast<int>(children.size());
  const Vector2 size = rt->Size();
  // Capped at n so the aligned block spans only columns in use. Both values are at least 1, so the
  // divisions by cols are defined.
  const int cols = std::min(n, Columns(n, size.x));
  const int rows = (n + cols - 1) / cols;
  const float blockW = static_cast<float>(cols) * cellSize.x + static_cast<float>(cols - 1) * spacing.x;
  const float blockH = static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y;
  const float x0 = padding.left + (size.x - padding.Horizontal() - blockW) * AlignmentFraction(0);
  const float y0 = padding.top + (size.y - padding.Vertical() - blockH) * AlignmentFraction(1);
  for (int i = 0; i < n; ++i) {
    const float col = static_cast<float>(i % cols), row = static_cast<float>(i / cols);
    SetChildAlongAxis(children[static_cast<std::size_t>(i)], 0, x0 + col * (cellSize.x + spacing.x), cellSize.x);
    SetChildAlongAxis(children[static_cast<std::size_t>(i)], 1, y0 + row * (cellSize.y + spacing.y), cellSize.y);
  }
}

Vector2 GridLayoutGroup::PreferredSize() const {
  const int n = static_cast<int>(LayoutChildren().size());
  if (n == 0) return {padding.Horizontal(), padding.Vertical()};
  RectTransform* rt = rectTransform();
  // Flexible asks for a near-square block, 3 columns for 7 cells, while the row count below uses
  // the columns that fit the present width. Fixed constraints don't read the width, hence the 0.
  int prefCols = constraint == Constraint::Flexible ? static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))))
                                                    : Columns(n, 0);
  prefCols = std::min(n, prefCols);
  const int cols = std::min(n, constraint == Constraint::Flexible && rt ? Columns(n, rt->Size().x) : prefCols);
  const int rows = (n + cols - 1) / cols;
  return {
      padding.Horizontal() + static_cast<float>(prefCols) * cellSize.x + static_cast<float>(prefCols - 1) * spacing.x,
      padding.Vertical() + static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y};
}

void ContentSizeFitter::Fit() {
  RectTransform* rt = RectTransformOf(this);
  if (!rt) return;
  const FitMode modes[2] = {horizontalFit, verticalFit};
  // Width goes first, because a flexible grid's preferred height depends on the width just set.
  for (int axis = 0; axis < 2; ++axis) {
    if (modes[axis] == FitMode::Unconstrained) continue;
    float want =
        modes[axis] == FitMode::MinSize ? LayoutUtility::MinSize(rt)[axis] : LayoutUtility::PreferredSize(rt)[axis];
    if (rt->Size()[axis] != want) rt->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), want);
  }
}

// ---- the canvas's pass --------------------------------------------------------------------------

namespace detail {
namespace {

void Fitters(Transform* t) {
  if (!t->gameObject()->ActiveInHierarchy()) return;
  // Going depth first lets a parent's fitter measure children that already have their fitted
  // sizes.
  for (int i = 0; i < t->ChildCount(); ++i) Fitters(t->GetChild(i));
  for (auto* f : t->gameObject()->GetComponents<ContentSizeFitter>())
    if (f->Enabled()) f->Fit();
}

void Arrange(Transform* t) {
  GameObject* go = t->gameObject();
  if (!go->ActiveInHierarchy()) return;
  // The parent may have changed size, so the position is brought up to date against its anchors
  // first.
  if (auto* r = go->GetComponent<RectTransform>()) r->Sync();
  // Runs before descending, since nested groups divide up the size this one gives them.
  if (LayoutGroup* g = GroupOf(go)) g->SetLayout();
  for (int i = 0; i < t->ChildCount(); ++i) Arrange(t->GetChild(i));
}

}  // namespace

// Groups read the sizes that fitters set, hence the order. Fitters don't run again after the
// groups have resized children.
void RunLayout(Transform* root) {
  Fitters(root);
  Arrange(root);
}

}  // namespace detail
}  // namespace Engine
