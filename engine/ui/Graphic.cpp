/*
 * Gives images and texts their place, opacity and preferred size on a canvas. Hit tests and
 * drawing boxes come from the object's RectTransform, which is added on waking if absent; methods
 * that use it also cope with its absence. Preferred sizes come from the sprite or from the
 * interface font.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/core/math/Mathf.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"

namespace Engine {

void Graphic::Awake() {
  if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(); }

bool Graphic::Raycast(Vector2 screenPoint) {
  RectTransform* rt = rectTransform();
  return rt && rt->ContainsScreenPoint(screenPoint);
}

float Graphic::EffectiveAlpha() const { return color.a * rendererAlpha * CanvasGroup::GroupAlpha(gameObject()); }

void Image::SetFillAmount(float amount) { fillAmount_ = Mathf::Clamp01(amount); }

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!sprite || !rt) return;
  // Anchors come together first, so that the size delta is the whole size and not an addition to a
  // stretched span.
  rt->SetAnchorMax(rt->AnchorMin());
  rt->SetSizeDelta(sprite->GetRect().Size());
}

Rect Image::DrawingRect() const {
  RectTransform* rt = rectTransform();
  if (!rt) return {};
  Rect r = rt->GetRect();
  const Vector2 size = sprite ? sprite->GetRect().Size() : Vector2{};
  if (!preserveAspect || size.x <= 0 || size.y <= 0 || r.width <= 0 || r.height <= 0) return r;
  float spriteRatio = size.x / size.y;
  float rectRatio = r.width / r.height;
  Vector2 pivot = rt->Pivot();
  // The rect is too wide for the sprite, so the height decides. A square sprite in a 200 x 100
  // rect gets width 100, and a pivot of 0.5 shifts it right by 50.
  if (rectRatio > spriteRatio) {
    float w = r.height * spriteRatio;
    r.x += (r.width - w) * pivot.x;
    r.width = w;
  } else {
    float h = r.width / spriteRatio;
    r.y += (r.height - h) * pivot.y;
    r.height = h;
  }
  return r;
}

Vector2 Image::PreferredSize() const { return sprite ? sprite->GetRect().Size() : Vector2{}; }

Vector2 Text::PreferredSize() const {
  if (const Font* f = Font::Default()) return f->Layout(text, static_cast<float>(fontSize), lineSpacing).size;
  std::size_t longest = 0, current = 0, lines = 1;
  for (unsigned char ch : text) {
    if (ch == '\n') {
      longest = std::max(longest, current);
      current = 0;
      ++lines;
    } else if ((ch & 0xC0) != 0x80) {  // count characters, not UTF-8 continuation bytes
      ++current;
    }
  }
  // The last line has no newline to close it, so it is compared here. "ab\ncde" at size 20 and
  // spacing 1 gives 3 characters and 2 lines: 33 x 46.
  longest = std::max(longest, current);
  float em = static_cast<float>(fontSize);
  return {static_cast<float>(longest) * em * 0.55f, static_cast<float>(lines) * em * 1.15f * lineSpacing};
}

}  // namespace Engine
