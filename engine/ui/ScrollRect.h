#pragma once
// A viewport over larger content: dragging or the mouse wheel moves the content. Clamped movement
// keeps the content covering the viewport; normalised positions run from 0 (left, bottom) to 1
// (right, top). The content is a direct child of the viewport.
#include "engine/core/Event.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  enum class MovementType { Unrestricted, Clamped };

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // this object's rect when unset
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Clamped;
  float scrollSensitivity = 1;
  Event<Vector2> onValueChanged;

  Vector2 NormalizedPosition();
  void SetNormalizedPosition(Vector2 v);
  float HorizontalNormalizedPosition() { return NormalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition({v, NormalizedPosition().y}); }
  float VerticalNormalizedPosition() { return NormalizedPosition().y; }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition({NormalizedPosition().x, v}); }

  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;
  void OnScroll(PointerEventData& data) override;

 private:
  struct Bounds2 {
    Vector2 min, max;
    Vector2 Size() const { return max - min; }
  };
  RectTransform* View();
  // The viewport's rect, and the content's in the viewport's space (grown to the viewport's size
  // when smaller, placed by the content's pivot).
  bool GetBounds(Bounds2& view, Bounds2& contentBounds);
  // How far the content must move to sit within bounds after moving by delta.
  Vector2 Offset(Vector2 delta);
  void MoveContent(Vector2 anchoredPosition);

  Vector2 pointerStart_, contentStart_;
  bool dragging_ = false;
};

}  // namespace Engine
