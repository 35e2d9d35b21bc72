/*
 * Sizes root canvases to the screen, lays out their trees and answers queries about the canvas
 * groups above an object. Enabled canvases register with the world's CanvasSystem, whose Render
 * updates the roots in sorting order. UpdateLayout on a nested canvas passes to its root, which
 * fits its own rect first and then runs layout from there down.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/Mathf.h"
#include "engine/render/Screen.h"

namespace Engine {

namespace detail {
void RunLayout(Transform* root);
}

namespace {

Vector2 ScreenSize() { return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())}; }

}  // namespace

void Canvas::Awake() {
  if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() { World::Require().GetSystem<CanvasSystem>().Add(this); }

void Canvas::OnDisable() {
  if (World* w = World::Current())
    if (auto* s = w->FindSystem<CanvasSystem>()) s->Remove(this);
}

bool Canvas::IsRootCanvas() const {
  for (Transform* t = transform()->Parent(); t; t = t->Parent())
    if (auto* c = t->GetComponent<Canvas>(); c && c->Enabled()) return false;
  return true;
}

// Climbing goes on after a match, so the topmost enabled canvas wins. With none above, the result
// is this canvas, even if it is disabled itself.
Canvas* Canvas::RootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  for (Transform* t = transform()->Parent(); t; t = t->Parent())
    if (auto* c = t->GetComponent<Canvas>(); c && c->Enabled()) root = c;
  return root;
}

float Canvas::ScaleFactor() const {
  const Canvas* root = RootCanvas();
  auto* scaler = root->GetComponent<CanvasScaler>();
  float s = scaler && scaler->Enabled() ? scaler->ComputeScaleFactor(ScreenSize()) : 1.0f;
  // A zero, negative or non-finite factor becomes 1, since FitToScreen divides by it.
  return std::isfinite(s) && s > 0 ? s : 1.0f;
}

// On a 1600x1200 screen with factor 2 the size becomes 800x600, the scale 2 and the centre (800,
// 600). Values are compared first, so a canvas that already fits gets only the Sync.
void Canvas::FitToScreen() {
  RectTransform* rt = rectTransform();
  if (!rt) rt = gameObject()->AddComponent<RectTransform>();
  Vector2 screen = ScreenSize();
  float s = ScaleFactor();
  if (!(rt->AnchorMin() == Vector2{}) || !(rt->AnchorMax() == Vector2{})) rt->SetAnchors({}, {});
  if (!(rt->Pivot() == Vector2{0.5f, 0.5f})) rt->SetPivot({0.5f, 0.5f});
  if (!(rt->SizeDelta() == screen / s)) rt->SetSizeDelta(screen / s);
  Transform* t = transform();
  Vector3 centre{screen.x * 0.5f, screen.y * 0.5f, 0};
  if (!(t->Position() == centre)) t->SetPosition(centre);
  if (!(t->Rotation() == Quaternion::Identity())) t->SetRotation(Quaternion::Identity());
  if (!(t->LocalScale() == Vector3{s, s, s})) t->SetLocalScale({s, s, s});
  rt->Sync();
}

void Canvas::UpdateLayout() {
  Canvas* root = RootCanvas();
  if (root != this) {
    root->UpdateLayout();
    return;
  }
  if (!gameObject()->ActiveInHierarchy()) return;
  FitToScreen();
  detail::RunLayout(transform());
}

void Canvas::ForceUpdateCanvases() {
  if (World* w = World::Current())
    for (Canvas* c : w->GetSystem<CanvasSystem>().RootCanvases()) c->UpdateLayout();
}

float CanvasScaler::ComputeScaleFactor(Vector2 screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  float wx = screen.x / referenceResolution.x, wy = screen.y / referenceResolution.y;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand:
      return std::min(wx, wy);
    case ScreenMatchMode::Shrink:
      return std::max(wx, wy);
    case ScreenMatchMode::MatchWidthOrHeight:
      break;
  }
  float t = Mathf::Clamp01(matchWidthOrHeight);
  // Blending logarithms weighs doubling and halving evenly: a 1600x300 screen against 800x600
  // gives ratios 2 and 0.5, and at t = 0.5 the logs 1 and -1 average to 0, so the factor is 1 and
  // not 1.25.
  return std::exp2(Mathf::LerpUnclamped(std::log2(wx), std::log2(wy), t));
}

bool CanvasGroup::AllowsRaycasts(const GameObject* go) {
  for (const Transform* t = go ? go->transform() : nullptr; t; t = t->Parent())
    for (auto* g : t->gameObject()->GetComponents<CanvasGroup>()) {
      if (!g->Enabled()) continue;
      // Tested before ignoreParentGroups, so a group that ignores its parents can still refuse for
      // itself.
      if (!g->blocksRaycasts) return false;
      if (g->ignoreParentGroups) return true;
    }
  return true;
}

bool CanvasGroup::AllowsInteraction(const GameObject* go) {
  for (const Transform* t = go ? go->transform() : nullptr; t; t = t->Parent())
    for (auto* g : t->gameObject()->GetComponents<CanvasGroup>()) {
      if (!g->Enabled()) continue;
      if (!g->interactable) return false;
      if (g->ignoreParentGroups) return true;
    }
  return true;
}

float CanvasGroup::GroupAlpha(const GameObject* go) {
  float a = 1;
  for (const Transform* t = go ? go->transform() : nullptr; t; t = t->Parent())
    for (auto* g : t->gameObject()->GetComponents<CanvasGroup>()) {
      if (!g->Enabled()) continue;
      a *= g->alpha;
      // This group's own alpha is already multiplied in: 0.5 inside 0.5 gives 0.25, or 0.5 when
      // the inner group ignores its parents.
      if (g->ignoreParentGroups) return a;
    }
  return a;
}

void CanvasSystem::Add(Canvas* c) {
  for (auto& r : canvases_)
    if (r.Get() == c) return;
  canvases_.emplace_back(c);
}

void CanvasSystem::Remove(Canvas* c) {
  std::erase_if(canvases_, [c](const Ref<Canvas>& r) { return !r || r.Get() == c; });
}

std::vector<Canvas*> CanvasSystem::RootCanvases() const {
  std::vector<Canvas*> out;
  for (auto& r : canvases_)
    if (Canvas* c = r.Get(); c && c->IsActiveAndEnabled() && c->IsRootCanvas()) out.push_back(c);
  // Stable, so canvases of equal order stay in the order they were added.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

void CanvasSystem::Render() {
  std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
  for (Canvas* c : RootCanvases()) c->UpdateLayout();
}

}  // namespace Engine
